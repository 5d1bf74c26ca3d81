# NEWS.md says for users what each release changed, under a heading of its
# version and release date, the newest first:
#
#   ## 1.0.0 (2026-12-22)
#
#   - What changed, in a list; a line that goes on is indented by two.
#
# It is where a release's changes and date are written once: the Debian and
# RPM changelogs are made from it, and the date is the time that every
# package takes (cmake/packaging_source_date.cmake).  Read by the configure
# step and by cpack, so nothing here may need a project.

set(folvane_news_heading
    "## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)")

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

# The days of a month of the Gregorian calendar; 0 for no month.
function(folvane_days_in_month year month out)
    set(days 0)
    if(month GREATER_EQUAL 1 AND month LESS_EQUAL 12)
        set(lengths 31 28 31 30 31 30 31 31 30 31 30 31)
        math(EXPR index "${month} - 1")
        list(GET lengths ${index} days)
        foreach(period 4 100 400)
            math(EXPR by_${period} "${year} % ${period}")
        endforeach()
        if(month EQUAL 2 AND (by_400 EQUAL 0 OR (by_4 EQUAL 0 AND NOT by_100 EQUAL 0)))
            set(days 29)
        endif()
    endif()
    set(${out} ${days} PARENT_SCOPE)
endfunction()

# The days since 1970 of a heading's date, its year, month and day as
# written; stops at a day that the calendar does not have.
function(folvane_news_days news heading year month day out)
    # Leading zeros would make math() read octal.
    string(REGEX REPLACE "^0([0-9])$" "\\1" month "${month}")
    string(REGEX REPLACE "^0([0-9])$" "\\1" day "${day}")
    folvane_days_in_month(${year} ${month} days_in_month)
    if(day LESS 1 OR day GREATER days_in_month)
        message(FATAL_ERROR "${news}: \"${heading}\" has no such date")
    endif()
    folvane_days_since_epoch(${year} ${month} ${day} days)
    set(${out} ${days} PARENT_SCOPE)
endfunction()

# A release's heading, "## VERSION (YYYY-MM-DD)": its version, its date as
# written and that date's days since 1970.
function(folvane_parse_news_heading news heading version_out date_out days_out)
    if(NOT heading MATCHES "^${folvane_news_heading}$")
        message(FATAL_ERROR "${news}: \"${heading}\" is not \"## VERSION (YYYY-MM-DD)\"")
    endif()
    # Copied first: every regular expression sets the matches anew.
    set(version ${CMAKE_MATCH_1})
    set(date ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
    folvane_news_days(${news} "${heading}" ${date} days)
    list(JOIN date "-" date)
    set(${version_out} ${version} PARENT_SCOPE)
    set(${date_out} ${date} PARENT_SCOPE)
    set(${days_out} ${days} PARENT_SCOPE)
endfunction()

# What TEXT says under a release's heading, up to the next heading: one list
# of "- " items, each line that goes on indented by two.
function(folvane_parse_news_changes news text heading release out)
    string(FIND "${text}" "${heading}\n" start)
    string(LENGTH "${heading}\n" length)
    math(EXPR start "${start} + ${length}")
    string(SUBSTRING "${text}" ${start} -1 changes)
    string(FIND "${changes}" "\n## " end)
    string(SUBSTRING "${changes}" 0 ${end} changes)
    string(STRIP "${changes}" changes)
    if(NOT "\n${changes}" MATCHES "^(\n- [^\n]+(\n  [^\n]+)*)+$")
        message(FATAL_ERROR "${news}: the changes of ${release} are not one list of "
                            "\"- \" items, each line that goes on indented by two")
    endif()
    set(${out} "${changes}" PARENT_SCOPE)
endfunction()

# Reads NEWS.md into news_versions, the versions newest first, and for each
# version V news_date_V (YYYY-MM-DD), news_days_V (days since 1970) and
# news_changes_V (its list as written).  The newest must be the version
# being built: a release's version and its news are set together.
function(folvane_read_news news version)
    file(READ ${news} text)
    # The last line ends like the others, whatever the editor left.
    string(APPEND text "\n")
    string(REGEX MATCHALL "\n## [^\n]*" headings "\n${text}")
    set(versions)
    foreach(heading IN LISTS headings)
        string(STRIP "${heading}" heading)
        folvane_parse_news_heading(${news} "${heading}" release date days)
        list(FIND versions ${release} seen)
        if(NOT seen EQUAL -1)
            message(FATAL_ERROR "${news}: ${release} has two entries")
        endif()
        folvane_parse_news_changes(${news} "${text}" "${heading}" ${release} changes)
        list(APPEND versions ${release})
        set(news_date_${release} ${date} PARENT_SCOPE)
        set(news_days_${release} ${days} PARENT_SCOPE)
        set(news_changes_${release} "${changes}" PARENT_SCOPE)
    endforeach()
    if(NOT versions)
        message(FATAL_ERROR "${news}: no release, \"## VERSION (YYYY-MM-DD)\"")
    endif()
    list(GET versions 0 newest)
    if(NOT newest STREQUAL version)
        message(FATAL_ERROR "${news}: the newest release is ${newest}, but the version is "
                            "${version}: a new version needs its entry, with its date")
    endif()
    set(news_versions ${versions} PARENT_SCOPE)
endfunction()

# The release's time: noon UTC of its date, which is that date from UTC-12 to
# UTC+11, wherever a packager or user reads it.
function(folvane_release_epoch days out)
    math(EXPR epoch "${days} * 86400 + 12 * 3600")
    set(${out} ${epoch} PARENT_SCOPE)
endfunction()

# The date as the changelogs write it: Debian's "Tue, 22 Dec 2026 12:00:00
# +0000", RPM's "Tue Dec 22 2026".
function(folvane_changelog_dates release debian rpm)
    set(weekdays Thu Fri Sat Sun Mon Tue Wed)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    math(EXPR weekday "${news_days_${release}} % 7")
    list(GET weekdays ${weekday} weekday)
    string(REPLACE "-" ";" date "${news_date_${release}}")
    list(GET date 0 year)
    list(GET date 1 month)
    list(GET date 2 day)
    string(REGEX REPLACE "^0([0-9])$" "\\1" month "${month}")
    math(EXPR month "${month} - 1")
    list(GET months ${month} month)
    set(${debian} "${weekday}, ${day} ${month} ${year} 12:00:00 +0000" PARENT_SCOPE)
    set(${rpm} "${weekday} ${month} ${day} ${year}" PARENT_SCOPE)
endfunction()

# The Debian changelog and the RPM %changelog, every release of NEWS.md in
# each, the newest first, by the maintainer ("Name <address>").  Debian's
# list items are "  * ", RPM's are NEWS.md's own.
function(folvane_write_changelogs news version maintainer debian rpm)
    folvane_read_news(${news} ${version})
    set(debian_text)
    set(rpm_text)
    foreach(release IN LISTS news_versions)
        folvane_changelog_dates(${release} debian_date rpm_date)
        set(changes "\n${news_changes_${release}}")
        string(REPLACE "\n  " "\n    " items "${changes}")
        string(REPLACE "\n- " "\n  * " items "${items}")
        string(APPEND debian_text "folvane (${release}) unstable; urgency=medium\n${items}\n\n"
                                  " -- ${maintainer}  ${debian_date}\n\n")
        string(APPEND rpm_text "* ${rpm_date} ${maintainer} - ${release}-1${changes}\n\n")
    endforeach()
    string(STRIP "${debian_text}" debian_text)
    string(STRIP "${rpm_text}" rpm_text)
    # Written only when they change, so that what is made of them is not
    # made again at each configure step.
    foreach(name debian rpm)
        file(WRITE ${${name}}.new "${${name}_text}\n")
        file(COPY_FILE ${${name}}.new ${${name}} ONLY_IF_DIFFERENT)
        file(REMOVE ${${name}}.new)
    endforeach()
endfunction()
