# Run by cpack once a cross build's files are staged (CPACK_PRE_BUILD_SCRIPTS):
# the Debian package's Depends line, as dpkg-shlibdeps makes it from shlibs
# files, from the libraries that the program asks for and the shlibs files of
# Debian's cross packages of its architecture (libc6-arm64-cross and the like),
# which name each library's own package ("libc 6 libc6:arm64 (>= 2.36)").
# dpkg-shlibdeps itself finds those libraries under /usr/<triplet> only when
# told, then names the cross packages (libgcc-s1-armhf-cross) from their
# symbols files, and takes the architecture's own symbols files instead
# wherever that architecture's libc6 is installed too: other lines on other
# machines.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
set(architecture ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
file(GLOB shlibs_files /var/lib/dpkg/info/*-${architecture}-cross.shlibs)
set(shlibs)
foreach(shlibs_file IN LISTS shlibs_files)
    file(STRINGS ${shlibs_file} lines)
    list(APPEND shlibs ${lines})
endforeach()

file(GLOB programs ${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*)
set(depends)
foreach(program IN LISTS programs)
    execute_process(COMMAND ${CPACK_FOLVANE_OBJDUMP} -p ${program}
        OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
    foreach(entry IN LISTS needed)
        # libc.so.6 is "libc 6" in a shlibs file.
        string(REGEX REPLACE "^NEEDED +(.*)\\.so\\.([0-9.]+)$" "\\1 \\2" library "${entry}")
        string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${library}")
        set(dependency)
        foreach(line IN LISTS shlibs)
            if(NOT dependency AND line MATCHES "^${pattern} +(.+)$")
                set(dependency "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        if(NOT dependency)
            message(FATAL_ERROR "no shlibs line for ${entry} in the ${architecture} cross packages")
        endif()
        # The package is of that architecture itself: libc6 means libc6:arm64.
        string(REGEX REPLACE ":${architecture}" "" dependency "${dependency}")
        list(APPEND depends "${dependency}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES depends)
list(SORT depends)
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
