# On Windows the program comes as a zip: folvane.exe with the README, the
# license and the manual as plain text beside it.
install(TARGETS folvane RUNTIME DESTINATION . COMPONENT program)
install(FILES README.md DESTINATION . RENAME README.txt COMPONENT program)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT program)

find_program(FOLVANE_GROFF groff)
if(FOLVANE_GROFF)
    set(manual_text ${packaging}/folvane.txt)
    add_custom_command(OUTPUT ${manual_text}
        COMMAND ${CMAKE_COMMAND} -DGROFF=${FOLVANE_GROFF}
                -DPAGE=${PROJECT_SOURCE_DIR}/man/folvane.1 -DTEXT=${manual_text}
                -P ${PROJECT_SOURCE_DIR}/cmake/render_manual.cmake
        DEPENDS ${PROJECT_SOURCE_DIR}/man/folvane.1 ${PROJECT_SOURCE_DIR}/cmake/render_manual.cmake
        VERBATIM)
    add_custom_target(folvane_manual_text ALL DEPENDS ${manual_text})
    install(FILES ${manual_text} DESTINATION . COMPONENT program)
else()
    folvane_left_out("the manual as text" "no groff: Debian's groff-base")
endif()

set(CPACK_GENERATOR ZIP)
