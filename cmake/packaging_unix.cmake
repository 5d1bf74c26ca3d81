# Installing on Linux and other Unix systems, and the Debian and RPM
# packages, which install under /usr.
include(GNUInstallDirs)

# Manual pages and changelogs go out compressed, as Debian's policy asks,
# without a time stamp, so that the same sources make the same package.
function(folvane_gzip source name out)
    set(compressed ${packaging}/${name}.gz)
    if(FOLVANE_GZIP)
        add_custom_command(OUTPUT ${compressed}
            COMMAND ${CMAKE_COMMAND} -E copy ${source} ${packaging}/${name}
            COMMAND ${FOLVANE_GZIP} -9nf ${packaging}/${name}
            DEPENDS ${source} VERBATIM)
        set(${out} ${compressed} PARENT_SCOPE)
    else()
        set(${out} ${source} PARENT_SCOPE)
    endif()
endfunction()

folvane_gzip(${PROJECT_SOURCE_DIR}/man/folvane.1 folvane.1 manual_page)
folvane_gzip(${packaging}/changelog.Debian changelog debian_changelog)
add_custom_target(folvane_compressed_docs ALL DEPENDS ${manual_page} ${debian_changelog})
if(NOT FOLVANE_GZIP)
    folvane_left_out("the compressed manual page" "no gzip: Debian's gzip")
endif()

# Debian's machine-readable copyright file, with the license as it stands
# in LICENSE from its first paragraph on, indented and with its empty lines
# as dots.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
string(FIND "${license_text}" "Permission" terms_start)
string(SUBSTRING "${license_text}" ${terms_start} -1 license_text)
string(STRIP "${license_text}" license_text)
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " license_text " ${license_text}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${packaging}/copyright @ONLY)

install(TARGETS folvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# strip keeps .comment, the name and version of the compiler of every
# object linked in; the packages, which strip, leave it out as rpmbuild does.
if(CMAKE_STRIP)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:folvane>\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()" COMPONENT program)
endif()
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES ${packaging}/copyright ${debian_changelog}
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/folvane
    COMPONENT rpm EXCLUDE_FROM_ALL)
install(FILES ${folvane_rpm_documents} DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT rpm EXCLUDE_FROM_ALL)

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The program is where the distribution's programs are; a package that may
# be installed elsewhere only confuses.
set(CPACK_PACKAGE_RELOCATABLE OFF)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# CPack looks for its generators' tools only when it runs, and its messages
# name the tool, not the package; the configure summary names both.
find_program(FOLVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(FOLVANE_FILE file)
find_program(FOLVANE_RPMBUILD rpmbuild)
set(deb_needs)
if(NOT FOLVANE_DPKG_SHLIBDEPS)
    list(APPEND deb_needs "no dpkg-shlibdeps: Debian's dpkg-dev")
endif()
if(NOT FOLVANE_FILE)
    list(APPEND deb_needs "no file: Debian's file")
endif()
if(deb_needs)
    list(JOIN deb_needs " and " deb_needs)
    folvane_cannot_make(DEB "${deb_needs}")
endif()
if(NOT FOLVANE_RPMBUILD)
    folvane_cannot_make(RPM "no rpmbuild: Debian's rpm")
endif()

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
# Group is deprecated, and CPack writes one whatever it is told: the value
# that rpmbuild gives a package without it makes the same package.
set(CPACK_RPM_PACKAGE_GROUP Unspecified)
set(CPACK_RPM_PACKAGE_VENDOR "The Folvane authors")
# rpmbuild puts its machine's name and the time into each package, and
# leaves the files' times as they are; with these, the package depends on
# SOURCE_DATE_EPOCH alone (packaging/per_generator.cmake).
string(JOIN "\n" CPACK_RPM_SPEC_MORE_DEFINE
    "%define packager ${CPACK_PACKAGE_CONTACT}"
    "%define _buildhost reproducible"
    "%define use_source_date_epoch_as_buildtime 1"
    "%define clamp_mtime_to_source_date_epoch 1")
# Directories that the distribution's own packages own.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/licenses)
set(CPACK_RPM_CHANGELOG_FILE ${packaging}/changelog.rpm)
# Marked as the spec's %license marks it, so that this RPM and the one that
# rpmbuild -ta makes hold the same files with the same flags (rpmbuild marks
# whatever is under /usr/share/doc and /usr/share/man as a document itself).
set(CPACK_RPM_USER_FILELIST "%license /usr/${CMAKE_INSTALL_DATADIR}/licenses/folvane/LICENSE")

# cpack names the packages after the machine that makes them (dpkg's and
# uname's architecture); a cross build's are of the architecture it is built
# for, and their dependencies those of that architecture's libraries
# (cmake/debian_cross_depends.cmake).
if(CMAKE_CROSSCOMPILING)
    set(debian_architectures x86_64 amd64 i686 i386 aarch64 arm64 arm armhf armv5tel armel
        riscv64 riscv64 s390x s390x)
    set(rpm_architectures x86_64 x86_64 i686 i686 aarch64 aarch64 arm armv7hl armv5tel armv5tel
        riscv64 riscv64 s390x s390x)
    list(FIND debian_architectures ${CMAKE_SYSTEM_PROCESSOR} processor)
    if(processor GREATER_EQUAL 0)
        math(EXPR processor "${processor} + 1")
        list(GET debian_architectures ${processor} CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
        list(GET rpm_architectures ${processor} CPACK_RPM_PACKAGE_ARCHITECTURE)
    endif()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    set(CPACK_FOLVANE_OBJDUMP ${CMAKE_OBJDUMP})
    list(APPEND CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_cross_depends.cmake)
endif()
