# The source tarball, made again from the copy of the tree that cpack made
# for it, with the spec added, by the rule of every reproducible tarball:
# CPack 3.25 gives a tarball's members the maker's user and group
# (CPACK_ARCHIVE_UID comes with CMake 4.3), the modes that the maker's umask
# gave the files, and the order in which the file system lists them.
include(${CMAKE_CURRENT_LIST_DIR}/reproducible_tar.cmake)

file(COPY ${CPACK_FOLVANE_SOURCE_EXTRAS}/ DESTINATION ${CPACK_TEMPORARY_DIRECTORY})
cmake_path(GET CPACK_TEMPORARY_DIRECTORY FILENAME top)
list(GET CPACK_PACKAGE_FILES 0 tarball)
folvane_reproducible_tar("${CPACK_FOLVANE_TAR}" "${CPACK_FOLVANE_GZIP}"
    ${CPACK_TOPLEVEL_DIRECTORY} ${top} ${tarball})
