# What is installed, and the packages that cpack makes of it: on Unix the
# Debian and RPM packages, each adding the license in the form its
# distribution expects (packaging/per_generator.cmake); on Windows a zip.
set(CPACK_PACKAGE_CONTACT "Folvane maintainers <maintainers@folvane.invalid>")
set(packaging ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging})

# GNU tar and gzip, looked for here alone.  gzip compresses the manual page
# and the Debian changelog (packaging_unix.cmake); the two make the source
# tarball and the Linux archives (packaging/reproducible_tar.cmake) with the
# tools found here, which cpack reads from its configuration and
# packaging/linux_archive.cmake from the cache.
find_program(FOLVANE_GZIP gzip)
find_program(FOLVANE_TAR NAMES gtar tar)
set(tar_version)
if(FOLVANE_TAR)
    execute_process(COMMAND ${FOLVANE_TAR} --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
endif()
set(gnu_tar)
if(tar_version MATCHES "GNU tar")
    set(gnu_tar ${FOLVANE_TAR})
endif()
set(FOLVANE_GNU_TAR "${gnu_tar}" CACHE INTERNAL "FOLVANE_TAR if it is GNU tar")
set(CPACK_FOLVANE_TAR ${FOLVANE_GNU_TAR})
set(CPACK_FOLVANE_GZIP ${FOLVANE_GZIP})

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_RPM_PACKAGE_SUMMARY "Turn the body of a 978 ISBN-13 into its ISBN-10")
# The documents that the RPM carries beside its license and manual page,
# whoever builds it: cpack (packaging_unix.cmake) or rpmbuild -ta, from the
# spec in the source tarball (packaging_source.cmake).
set(folvane_rpm_documents README.md NEWS.md)

# The Debian and RPM changelogs, made from NEWS.md, which must have an entry
# for this version (cmake/packaging_news.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/packaging_news.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/NEWS.md)
folvane_write_changelogs(${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_VERSION} "${CPACK_PACKAGE_CONTACT}"
    ${packaging}/changelog.Debian ${packaging}/changelog.rpm)

# Directories that installing or packaging creates are 0755 whatever the
# builder's umask: Debian 13 gives every new user 002, and a package that
# held group-writable directories would change the system it is installed
# on.  The umask still narrows the mode that CMake asks for (027 or 077
# would leave 0750 or 0700), and packaging/pre_build.cmake sets it on what
# cpack staged.  Files already have fixed modes: 0644, and 0755 for the
# program.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/per_generator.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/pre_build.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/post_build.cmake)

# Each platform's packages, and the users' README of its archive: the
# Windows zip's, or the Linux archives' (packaging/linux_archive.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/packaging_readme.cmake)
if(WIN32)
    folvane_write_user_readme(windows ${packaging}/README.txt)
    include(${CMAKE_CURRENT_LIST_DIR}/packaging_windows.cmake)
else()
    folvane_write_user_readme(linux ${packaging}/README)
    include(${CMAKE_CURRENT_LIST_DIR}/packaging_unix.cmake)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/packaging_source.cmake)
include(CPack)
