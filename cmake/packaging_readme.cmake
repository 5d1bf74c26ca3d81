# The users' README that each archive of the program carries, README in the
# Linux archives and README.txt in the Windows zips: how to start it from
# the archive's folder, what to type, how to end it and where the manual is.
# One text, packaging/README.in, serves both: a line "[linux]" or
# "[windows]" starts lines of that platform alone, and a line "[end]" ends
# them.  The source tree's README.md, for those who build, is not this.

# The template's text for one platform (linux or windows), without its
# opening comment and its markers.
function(folvane_platform_text template platform out)
    file(READ ${template} text)
    string(REGEX REPLACE "^(#[^\n]*\n)+" "" text "${text}")
    # Each marker line, and the line end before it, cuts the text.
    set(text "\n${text}")
    set(kept)
    set(keeping ON)
    while(text MATCHES "\n\\[(linux|windows|end)\\]\n")
        set(marker "${CMAKE_MATCH_0}")
        set(block ${CMAKE_MATCH_1})
        string(FIND "${text}" "${marker}" at)
        if(keeping)
            string(SUBSTRING "${text}" 0 ${at} piece)
            string(APPEND kept "${piece}")
        endif()
        string(LENGTH "${marker}" length)
        math(EXPR at "${at} + ${length} - 1")
        string(SUBSTRING "${text}" ${at} -1 text)
        if(block STREQUAL "end" OR block STREQUAL platform)
            set(keeping ON)
        else()
            set(keeping OFF)
        endif()
    endwhile()
    string(APPEND kept "${text}")
    string(SUBSTRING "${kept}" 1 -1 kept)
    set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# Writes the README of a platform into FILE, with the version, with the line
# ends of that platform: CR LF on Windows, as Notepad and the program write.
function(folvane_write_user_readme platform file)
    set(template ${PROJECT_SOURCE_DIR}/packaging/README.in)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
    folvane_platform_text(${template} ${platform} text)
    set(newline_style LF)
    if(platform STREQUAL "windows")
        set(newline_style CRLF)
    endif()
    file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY NEWLINE_STYLE ${newline_style})
endfunction()
