# Renders a manual page as plain text for Windows, where there is no man:
#   cmake -DGROFF=groff -DPAGE=folvane.1 -DTEXT=folvane.txt -P render_manual.cmake
# Without overstrikes for bold and underline, without hyphenation, which
# would leave words broken across lines in a text file, and with CR LF
# line ends.
execute_process(COMMAND ${GROFF} -man -Tascii -rHY=0 -rW1 -P-c -P-b -P-o -P-u ${PAGE}
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not render ${PAGE}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
