# Read by cpack once for each generator: the program and its manual page go
# into every package, and each adds its distribution's form of the license.
# The source tarball (package_source) installs no project: it is a copy of
# the tree, at the top of the tarball.
if(NOT CPACK_INSTALL_CMAKE_PROJECTS)
    set(CPACK_PACKAGING_INSTALL_PREFIX /)
else()
    set(components program)
    if(CPACK_GENERATOR STREQUAL "DEB")
        list(APPEND components debian)
    elseif(CPACK_GENERATOR STREQUAL "RPM")
        list(APPEND components rpm)
    endif()

    list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
    list(GET CPACK_INSTALL_CMAKE_PROJECTS 1 project_name)
    set(CPACK_INSTALL_CMAKE_PROJECTS)
    foreach(component IN LISTS components)
        list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${build_dir} ${project_name} ${component} /)
    endforeach()
endif()

# Every package of one release is the same bit for bit: the generators,
# rpmbuild and the source tarball take their files' times from
# SOURCE_DATE_EPOCH, which is the release's date in NEWS.md unless it is set.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH source_dir)
include(${source_dir}/cmake/packaging_source_date.cmake)
folvane_source_date_epoch(${source_dir} ${CPACK_PACKAGE_VERSION} epoch)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
