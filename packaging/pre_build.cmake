# Run by cpack once it has staged a package's files, before it packs them
# (CPACK_PRE_BUILD_SCRIPTS): every staged directory gets the mode that
# installing asks for, CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS (0755).
# CMake asks for it when it makes a directory, but mkdir's mode is what the
# umask leaves of it: under 027 or 077 the packages would hold directories
# that only root may enter, which lintian rejects (non-standard-dir-perm)
# and rpm would install so.  Files already have their own modes, which
# install() sets whatever the umask.
file(GLOB_RECURSE staged LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
set(directories ${CPACK_TEMPORARY_DIRECTORY})
foreach(path IN LISTS staged)
    # A link is packed as a link, and its target is not the package's.
    if(IS_DIRECTORY ${path} AND NOT IS_SYMLINK ${path})
        list(APPEND directories ${path})
    endif()
endforeach()
file(CHMOD ${directories} PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
