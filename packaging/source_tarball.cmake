# The source tarball, made again from the copy of the tree that cpack made
# for it, with the spec added.  CPack 3.25 gives a tarball's members the
# maker's user and group (CPACK_ARCHIVE_UID comes with CMake 4.3), the modes
# that the maker's umask gave the files, and the order in which the file
# system lists them; GNU tar sets each, and gzip -n leaves out the name and
# time it would write.  Every file then has the release's time, and the
# same tree gives the same bytes whoever makes them.
find_program(FOLVANE_TAR NAMES gtar tar)
find_program(FOLVANE_GZIP gzip)
if(FOLVANE_TAR)
    execute_process(COMMAND ${FOLVANE_TAR} --version OUTPUT_VARIABLE tar_version ERROR_QUIET)
endif()
if(NOT tar_version MATCHES "GNU tar" OR NOT FOLVANE_GZIP)
    message(FATAL_ERROR "the source tarball needs GNU tar and gzip: Debian's tar and gzip")
endif()

file(COPY ${CPACK_FOLVANE_SOURCE_EXTRAS}/ DESTINATION ${CPACK_TEMPORARY_DIRECTORY})
cmake_path(GET CPACK_TEMPORARY_DIRECTORY FILENAME top)
list(GET CPACK_PACKAGE_FILES 0 tarball)
execute_process(
    COMMAND ${FOLVANE_TAR} --create --format=gnu --sort=name
            --mtime=@$ENV{SOURCE_DATE_EPOCH} --owner=0 --group=0 --numeric-owner
            --mode=u+w,go-w,a+rX --file=- --directory=${CPACK_TOPLEVEL_DIRECTORY} ${top}
    COMMAND ${FOLVANE_GZIP} -9n
    OUTPUT_FILE ${tarball}
    COMMAND_ERROR_IS_FATAL ANY)
# As a distribution's source package takes it, whatever the maker's umask.
file(CHMOD ${tarball} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
