# A Linux archive of the release, NAME.tar.gz: in one folder NAME, the
# program of the build in BUILD (static in a release, scripts/release), its
# manual page, the users' README (cmake/packaging_readme.cmake) and the
# license, made by the rule of every reproducible tarball.
#
#   cmake -DBUILD=DIR -DNAME=folvane-VERSION-ARCH-linux -DARCHIVE=FILE \
#         -P packaging/linux_archive.cmake
include(${CMAKE_CURRENT_LIST_DIR}/reproducible_tar.cmake)
load_cache(${BUILD} READ_WITH_PREFIX "" CMAKE_HOME_DIRECTORY FOLVANE_GNU_TAR FOLVANE_GZIP)

# The program as the packages install it, stripped; the rest as it stands.
set(stage ${BUILD}/archive-stage)
file(REMOVE_RECURSE ${stage})
execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${BUILD} --strip --component program --prefix ${stage}/prefix
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(MAKE_DIRECTORY ${stage}/${NAME})
file(COPY ${stage}/prefix/bin/folvane ${CMAKE_HOME_DIRECTORY}/man/folvane.1
    ${BUILD}/packaging/README ${CMAKE_HOME_DIRECTORY}/LICENSE DESTINATION ${stage}/${NAME})
folvane_reproducible_tar("${FOLVANE_GNU_TAR}" "${FOLVANE_GZIP}" ${stage} ${NAME} ${ARCHIVE})
file(REMOVE_RECURSE ${stage})
