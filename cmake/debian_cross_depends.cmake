# Run by cpack once a cross build's files are staged (CPACK_PRE_BUILD_SCRIPTS):
# the Debian package's Depends line, from what the program asks for.  Each
# library that it needs names its package in the shlibs files of Debian's
# cross packages of its architecture (libc6-arm64-cross and the like: "libc 6
# libc6:arm64 (>= 2.36)"), and the versions that the program's symbols are
# bound to tell the least version of that package: GLIBC_2.34 is glibc 2.34,
# libc6 (>= 2.34); GCC_3.4 is libgcc-s1 (>= 3.4).  That is what
# dpkg-shlibdeps makes of the symbols files of a machine's own libc6 and
# libgcc-s1, which the cross packages lack (their shlibs files name the
# version of the cross package itself).  dpkg-shlibdeps itself finds those
# libraries under /usr/<triplet> only when told, then names the cross
# packages (libgcc-s1-armhf-cross), and takes the architecture's own files
# instead wherever that architecture's libc6 is installed too: other lines on
# other machines.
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

# A library's name as a regular expression that matches it alone.
function(folvane_name_pattern name out)
    string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${name}")
    set(${out} "${pattern}" PARENT_SCOPE)
endfunction()

# The dependency that the shlibs files give a library, such as libc.so.6:
# "libc6 (>= 2.36)", of the package's own architecture.
function(folvane_shlibs_dependency library out)
    # libc.so.6 is "libc 6" in a shlibs file.
    string(REGEX REPLACE "^(.*)\\.so\\.([0-9.]+)$" "\\1 \\2" name "${library}")
    folvane_name_pattern("${name}" pattern)
    foreach(line IN LISTS shlibs)
        if(line MATCHES "^${pattern} +(.+)$")
            string(REPLACE ":${architecture}" "" dependency "${CMAKE_MATCH_1}")
            set(${out} "${dependency}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "no shlibs line for ${library} in the ${architecture} cross packages")
endfunction()

# The least version of its package that a library must have for what the
# program binds to it, as objdump -p lists those under "required from
# LIBRARY:"; empty if it binds to no version.  Only the versions of glibc and
# GCC's support library are releases of the package that carries them.
function(folvane_least_version headers library out)
    folvane_name_pattern("${library}" pattern)
    string(REGEX MATCH "required from ${pattern}:\n((    [^\n]*\n)*)" required "${headers}")
    string(REGEX MATCHALL "[^ \n]+\n" names "${CMAKE_MATCH_1}")
    set(least)
    foreach(name IN LISTS names)
        string(STRIP "${name}" name)
        if(NOT name MATCHES "^(GLIBC|GCC)_([0-9]+(\\.[0-9]+)*)$")
            message(FATAL_ERROR "${library}'s version ${name} is no release of its package")
        endif()
        if(NOT least OR CMAKE_MATCH_2 VERSION_GREATER least)
            set(least ${CMAKE_MATCH_2})
        endif()
    endforeach()
    set(${out} "${least}" PARENT_SCOPE)
endfunction()

file(GLOB programs ${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*)
set(packages)
foreach(program IN LISTS programs)
    execute_process(COMMAND ${CPACK_FOLVANE_OBJDUMP} -p ${program}
        OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
    foreach(entry IN LISTS needed)
        string(REGEX REPLACE "^NEEDED +" "" library "${entry}")
        folvane_shlibs_dependency(${library} dependency)
        folvane_least_version("${headers}" ${library} least)
        # Several libraries may be of one package: libc.so.6 and the loader
        # of libc6.  Each package asks for the highest version of any.
        string(REGEX REPLACE " .*" "" package "${dependency}")
        list(APPEND packages ${package})
        if(least AND (NOT least_${package} OR least VERSION_GREATER least_${package}))
            set(least_${package} ${least})
            set(dependency_${package} "${package} (>= ${least})")
        elseif(NOT least AND NOT DEFINED dependency_${package})
            set(dependency_${package} "${dependency}")
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES packages)
list(SORT packages)
set(depends)
foreach(package IN LISTS packages)
    list(APPEND depends "${dependency_${package}}")
endforeach()
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
