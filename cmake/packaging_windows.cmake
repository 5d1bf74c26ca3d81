# On Windows the program comes as a zip: folvane.exe with its users' README
# (cmake/packaging_readme.cmake), the license and the manual as plain text
# beside it, every text with the CR LF line ends that Notepad and the
# program itself use.
install(TARGETS folvane RUNTIME DESTINATION . COMPONENT program)

configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${packaging}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${packaging}/README.txt ${packaging}/LICENSE.txt DESTINATION . COMPONENT program)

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
    # README.txt points to the manual: a zip without it is not made.
    folvane_cannot_make(ZIP "no groff for the manual as text: Debian's groff-base")
    install(CODE "message(FATAL_ERROR \"folvane: the zip needs the manual as text, folvane.txt, \
which groff renders: install Debian's groff-base and configure again\")" COMPONENT program)
endif()

# A zip's members carry the builder's user and group: CMake 4.3 sets them
# from these, and packaging/normalize_package.pl before it.
set(CPACK_ARCHIVE_UID 0)
set(CPACK_ARCHIVE_GID 0)
set(CPACK_GENERATOR ZIP)
