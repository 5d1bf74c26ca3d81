# The one rule by which the release's .tar.gz files are made, the source
# tarball (packaging/source_tarball.cmake) and the Linux archives
# (packaging/linux_archive.cmake), so that the same tree gives the same bytes
# whoever makes them: GNU tar in name order, owned by root, with the tree's
# modes less group and other write, and every file given SOURCE_DATE_EPOCH;
# then gzip -n, which leaves out the name and time it would write.  A file
# system lists a directory in an order of its own, and a maker's user and
# umask are his.  TAR and GZIP are those that the configure step found
# (cmake/packaging.cmake): empty where it found none.
function(folvane_reproducible_tar tar gzip directory entry archive)
    if(NOT tar OR NOT gzip)
        message(FATAL_ERROR "${archive}: a reproducible archive needs GNU tar and gzip "
                            "(Debian's tar and gzip); install them and configure again")
    endif()
    if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
        message(FATAL_ERROR "${archive}: SOURCE_DATE_EPOCH, its files' time, is not set")
    endif()
    execute_process(
        COMMAND ${tar} --create --format=gnu --sort=name
                --mtime=@$ENV{SOURCE_DATE_EPOCH} --owner=0 --group=0 --numeric-owner
                --mode=u+w,go-w,a+rX --file=- --directory=${directory} ${entry}
        COMMAND ${gzip} -9n
        OUTPUT_FILE ${archive}
        COMMAND_ERROR_IS_FATAL ANY)
    # As a distribution's source package takes it, whatever the maker's umask.
    file(CHMOD ${archive} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
