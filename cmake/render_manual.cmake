# Renders a manual page as plain text, for platforms without man:
#   cmake -DGROFF=groff -DPAGE=folvane.1 -DTEXT=folvane.txt -P render_manual.cmake
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-o -P-u ${PAGE}
    OUTPUT_FILE ${TEXT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${TEXT})
    message(FATAL_ERROR "groff could not render ${PAGE}")
endif()
