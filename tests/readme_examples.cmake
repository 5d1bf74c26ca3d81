# The README's own examples, run on the built program with nothing but
# CMake, so that ctest has something true to check right after the first
# build, before Python or GoogleTest is installed:
#   cmake -DPROGRAM=build/folvane -DREADME=README.md -DWORK=dir -P readme_examples.cmake
# The dialogue at its top, with what the person typed taken out again, must
# be what the program writes to a pipe; each "`WORD` gives `ISBN=...`" must
# be the program's answer to WORD.

file(READ ${README} readme)
file(MAKE_DIRECTORY ${WORK})

# Runs the program on INPUT (a file's text) and sets out to what it wrote.
function(converse input out)
    file(WRITE ${WORK}/input.txt "${input}")
    execute_process(COMMAND ${PROGRAM} INPUT_FILE ${WORK}/input.txt
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
        message(FATAL_ERROR "folvane ended with status ${status} and wrote '${errors}'")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

# The first block, a terminal: "$ build/folvane", the dialogue, "$".
string(REGEX MATCH "```\n\\$ build/folvane\n([^`]*)\\$\n```" block "${readme}")
if(NOT block)
    message(FATAL_ERROR "the README's first block is no longer a dialogue")
endif()
set(screen "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "Range: 978[^\n]*\n" entries "${screen}")
set(typed "")
set(expected "${screen}")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^Range: 978(.*)\n$" "\\1" word "${entry}")
    string(APPEND typed "${word}\n")
    string(REPLACE "${entry}" "Range: 978" expected "${expected}")
endforeach()
converse("${typed}" output)
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "typed:\n${typed}the README shows:\n${expected}\nfolvane writes:\n${output}")
endif()

# A word may have its description in brackets behind it.
string(REGEX REPLACE "\n *" " " prose "${readme}")
string(REGEX MATCHALL "`[^`]+`( \\([^)]*\\))?,? gives `ISBN=[^`]*`" claims "${prose}")
list(LENGTH claims count)
if(count LESS 6)
    message(FATAL_ERROR "found ${count} of the README's examples of what a word gives")
endif()
foreach(claim IN LISTS claims)
    string(REGEX MATCH "^`([^`]+)`( \\([^)]*\\))?,? gives `(ISBN=[^`]*)`$" _ "${claim}")
    set(word "${CMAKE_MATCH_1}")
    set(answer "${CMAKE_MATCH_3}")
    converse("${word}\n" output)
    string(REGEX MATCHALL "ISBN=[^\n]*" answers "${output}")
    if(NOT answers STREQUAL answer)
        message(FATAL_ERROR "the README says '${word}' gives ${answer}; folvane gives ${answers}")
    endif()
endforeach()
message(STATUS "the README's dialogue and its ${count} examples are the program's")
