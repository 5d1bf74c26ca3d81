# Run by cpack once it has made a package (CPACK_POST_BUILD_SCRIPTS): sets
# what in it follows the umask, the user or the file system of whoever made
# it.  Perl is part of every Debian system, and dpkg-shlibdeps, which the
# Debian package needs, is written in it.
if(CPACK_GENERATOR STREQUAL "TGZ")
    include(${CMAKE_CURRENT_LIST_DIR}/source_tarball.cmake)
    return()
endif()
find_program(FOLVANE_PERL perl)
if(FOLVANE_PERL)
    execute_process(
        COMMAND ${FOLVANE_PERL} ${CMAKE_CURRENT_LIST_DIR}/normalize_package.pl ${CPACK_PACKAGE_FILES}
        COMMAND_ERROR_IS_FATAL ANY)
else()
    message(WARNING "no perl: the package's modes, owners and order are the maker's")
endif()
