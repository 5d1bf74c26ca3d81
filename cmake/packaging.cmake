# What is installed, and the packages that cpack makes of it: on Unix the
# Debian and RPM packages, each adding the license in the form its
# distribution expects (packaging/per_generator.cmake); on Windows a zip.
set(CPACK_PACKAGE_CONTACT "Folvane maintainers <maintainers@folvane.invalid>")
set(packaging ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging})

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/per_generator.cmake)

if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/packaging_windows.cmake)
else()
    include(${CMAKE_CURRENT_LIST_DIR}/packaging_unix.cmake)
endif()
include(CPack)
