# The time that the packages give their files and the RPM its build time, so
# that one commit makes the same packages bit for bit wherever and whenever
# it is built: SOURCE_DATE_EPOCH when it is set, else the time of the last
# commit, else (no git, or a tree that is not a clone, such as a release
# tarball) the date of the last entry of the Debian changelog, as dpkg takes
# it.  Read by cpack, so that a new commit counts without configuring again.

# Days from 1970-01-01 to a date of the Gregorian calendar (the civil-date
# algorithm, in eras of 400 years, which begin in March).
function(folvane_days_since_epoch year month day out)
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR era "${year} / 400")
    math(EXPR year_of_era "${year} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
    math(EXPR day_of_era
        "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
    set(${out} ${days} PARENT_SCOPE)
endfunction()

# The time of the changelog's first trailer line,
#  " -- Name <address>  Tue, 22 Dec 2026 12:00:00 +0000".
function(folvane_changelog_epoch changelog out)
    set(date_pattern
        "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([-+])([0-9][0-9])([0-9][0-9])$")
    file(STRINGS ${changelog} trailer REGEX "${date_pattern}" LIMIT_COUNT 1)
    if(NOT trailer MATCHES "${date_pattern}")
        message(FATAL_ERROR "no dated trailer line in ${changelog}")
    endif()
    # Copied first: every regular expression sets the matches anew.
    set(names trailer day month_name year hour minute second sign offset_hours offset_minutes)
    foreach(index RANGE 1 9)
        list(GET names ${index} name)
        set(${name} ${CMAKE_MATCH_${index}})
    endforeach()
    foreach(name day hour minute second offset_hours offset_minutes)
        # Leading zeros would make math() read octal.
        string(REGEX REPLACE "^0+([0-9])" "\\1" ${name} "${${name}}")
    endforeach()
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${month_name} month)
    math(EXPR month "${month} + 1")
    folvane_days_since_epoch(${year} ${month} ${day} days)
    math(EXPR epoch "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second}
        - (${sign}1) * (${offset_hours} * 3600 + ${offset_minutes} * 60)")
    set(${out} ${epoch} PARENT_SCOPE)
endfunction()

function(folvane_source_date_epoch source_dir out)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(${out} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
        return()
    endif()
    find_program(FOLVANE_GIT git)
    if(FOLVANE_GIT AND EXISTS ${source_dir}/.git)
        # Whoever owns the clone: what is built from it is trusted all the same.
        execute_process(
            COMMAND ${FOLVANE_GIT} -c safe.directory=${source_dir} -C ${source_dir}
                    log -1 --format=%ct
            OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE status ERROR_QUIET)
        if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
            set(${out} ${commit_time} PARENT_SCOPE)
            return()
        endif()
    endif()
    folvane_changelog_epoch(${source_dir}/packaging/changelog.Debian epoch)
    set(${out} ${epoch} PARENT_SCOPE)
endfunction()
