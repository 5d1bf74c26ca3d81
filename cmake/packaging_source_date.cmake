# The time that the packages and the source tarball give their files and the
# RPM its build time, so that one release makes the same artifacts bit for
# bit wherever, whenever and from whatever copy of its tree it is built (a
# clone, an export without git, the source tarball): SOURCE_DATE_EPOCH when
# it is set, as packagers expect, else the release's date in NEWS.md.  Never
# git's or the clock's time, which differ from one copy to another.  Read by
# cpack, so that a new release date counts without configuring again.
include(${CMAKE_CURRENT_LIST_DIR}/packaging_news.cmake)

function(folvane_source_date_epoch source_dir version out)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(${out} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
        return()
    endif()
    folvane_read_news(${source_dir}/NEWS.md ${version})
    folvane_release_epoch(${news_days_${version}} epoch)
    set(${out} ${epoch} PARENT_SCOPE)
endfunction()
