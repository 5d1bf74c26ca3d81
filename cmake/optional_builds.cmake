# The tests and the benchmarks need more than a compiler.  Each is ON, OFF or
# AUTO.  ON builds it by default and stops the configure step when something
# it needs is missing, so that CI can never pass by building no tests.  AUTO
# configures whatever can be built and leaves it out of the default build,
# which is then the program alone: a newcomer's first build takes seconds.
# In AUTO, CTest is told only of the tests that need nothing beyond the default
# build, the end-to-end tests of the program, so that ctest after that build
# runs what it built and passes: the package tests need tools that AUTO does
# not look for.

foreach(kind TESTS BENCH)
    set(FOLVANE_BUILD_${kind} AUTO CACHE STRING "Build the ${kind}: AUTO, ON or OFF")
    set_property(CACHE FOLVANE_BUILD_${kind} PROPERTY STRINGS AUTO ON OFF)
    if(FOLVANE_BUILD_${kind} STREQUAL "AUTO")
        set(folvane_${kind} AUTO)
    elseif(FOLVANE_BUILD_${kind})
        set(folvane_${kind} ON)
    else()
        set(folvane_${kind} OFF)
    endif()
endforeach()

# Sets out to the find_package mode for a kind of build: REQUIRED when it is ON.
function(folvane_find_mode kind out)
    if(folvane_${kind} STREQUAL "ON")
        set(${out} REQUIRED PARENT_SCOPE)
    else()
        set(${out} QUIET PARENT_SCOPE)
    endif()
endfunction()

# In AUTO, keeps the calling directory's targets out of the default build.
function(folvane_build_on_request kind)
    if(folvane_${kind} STREQUAL "AUTO")
        set_property(DIRECTORY PROPERTY EXCLUDE_FROM_ALL ON)
    endif()
endfunction()

# Notes a piece left out for want of what it needs; the notes go out in one
# status line at the end of the configure step.
function(folvane_left_out piece reason)
    set_property(GLOBAL APPEND PROPERTY folvane_left_out "${piece} (${reason})")
endfunction()

# Notes a cpack generator that cannot make its package here for want of a
# tool, with the Debian package that has it; the notes go out in a line of
# their own.
function(folvane_cannot_make generator reason)
    set_property(GLOBAL APPEND PROPERTY folvane_cannot_make "${generator} (${reason})")
endfunction()

# The summary, the last lines of the configure step: what was left out and
# why, what cpack cannot make, and what is built on request only.
function(folvane_report_optional_builds)
    foreach(kind left_out cannot_make)
        get_property(notes GLOBAL PROPERTY folvane_${kind})
        if(notes)
            list(JOIN notes ", " notes)
            set(${kind} "${notes}")
        endif()
    endforeach()
    if(left_out)
        message(STATUS "folvane: left out ${left_out}")
    endif()
    if(cannot_make)
        message(STATUS "folvane: cpack cannot make ${cannot_make}")
    endif()
    if(folvane_TESTS STREQUAL "AUTO")
        message(STATUS "folvane: the unit tests and the fuzz replay are built on request only, "
                       "and ctest leaves them and the package tests out; "
                       "-DFOLVANE_BUILD_TESTS=ON builds and runs every test")
    endif()
    if(folvane_BENCH STREQUAL "AUTO")
        message(STATUS "folvane: the benchmarks are built on request only; "
                       "-DFOLVANE_BUILD_BENCH=ON builds them by default")
    endif()
endfunction()
