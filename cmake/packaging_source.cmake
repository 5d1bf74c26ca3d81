# The source release, folvane-VERSION.tar.gz, made by the package_source
# target (or scripts/source-tarball): the tree as it is, with none of git and
# no build directory, and folvane.spec at its top, so that rpmbuild -ta
# builds the RPM from it.  packaging/source_tarball.cmake then makes the
# tarball again in name order, owned by root and with the release's time, so
# that every copy of the tree gives the same bytes.

# The spec carries the version and the changelog of NEWS.md; "%" is rpm's
# macro sign.
file(READ ${PROJECT_SOURCE_DIR}/packaging/description.txt spec_description)
file(READ ${packaging}/changelog.rpm spec_changelog)
foreach(name spec_description spec_changelog)
    string(STRIP "${${name}}" ${name})
    string(REPLACE "%" "%%" ${name} "${${name}}")
endforeach()
list(JOIN folvane_rpm_documents " " spec_documents)
set(source_extras ${packaging}/source)
configure_file(${PROJECT_SOURCE_DIR}/packaging/folvane.spec.in ${source_extras}/folvane.spec @ONLY)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_SOURCE_INSTALLED_DIRECTORIES ${PROJECT_SOURCE_DIR} /)
# Added by packaging/source_tarball.cmake: a directory in the build directory
# would be ignored, as below.
set(CPACK_FOLVANE_SOURCE_EXTRAS ${source_extras})

# CPack matches these against the whole path of each file.  Written into
# CPackSourceConfig.cmake, where each backslash is read once more.
function(folvane_path_pattern path out)
    string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" pattern "${path}")
    set(${out} "^${pattern}" PARENT_SCOPE)
endfunction()
folvane_path_pattern(${PROJECT_SOURCE_DIR} top)
set(ignored
    # git's own, a directory in a clone and a file in a worktree
    "/\\.git(/|$)"
    # the build directories that .gitignore names, and this one wherever it is
    "${top}/build[^/]*/"
    # what editors and Python leave behind
    "~$" "\\.swp$" "/\\.#" "/#" "/__pycache__/"
    # a tarball's spec, made again from the template
    "${top}/folvane\\.spec$")
if(NOT PROJECT_BINARY_DIR STREQUAL PROJECT_SOURCE_DIR)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${PROJECT_BINARY_DIR} NORMALIZE inside)
    if(inside)
        folvane_path_pattern(${PROJECT_BINARY_DIR} binary)
        list(APPEND ignored "${binary}/")
    endif()
endif()
set(CPACK_SOURCE_IGNORE_FILES)
foreach(pattern IN LISTS ignored)
    string(REPLACE "\\" "\\\\" pattern "${pattern}")
    list(APPEND CPACK_SOURCE_IGNORE_FILES "${pattern}")
endforeach()

# packaging/source_tarball.cmake needs GNU tar and gzip (cmake/packaging.cmake),
# which every Debian system has; the summary says so where they are not.
if(NOT FOLVANE_GNU_TAR)
    folvane_cannot_make("the source tarball" "no GNU tar: Debian's tar")
elseif(NOT FOLVANE_GZIP)
    folvane_cannot_make("the source tarball" "no gzip: Debian's gzip")
endif()
