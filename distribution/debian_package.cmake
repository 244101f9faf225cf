# The Debian package, kav-check_VERSION_ARCH.deb, made by CPack from what
# `cmake --install` installs, under /usr:
#   cmake --build --preset default --target package
# Its files beyond the programs: the licence in Debian's copyright format
# (made from LICENSE, so that the two cannot differ), the changelog and the
# manual pages compressed as Debian keeps them, the single-source checker,
# the examples, and this documentation.

set(KAV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kav-check)

# The copyright file: its header, then LICENSE with each line indented and
# each empty line a lone dot, as the format writes a licence's text.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE KAV_LICENSE_TEXT)
string(REGEX REPLACE "\n+$" "" KAV_LICENSE_TEXT "${KAV_LICENSE_TEXT}")
string(REGEX REPLACE "\n\n" "\n.\n" KAV_LICENSE_TEXT "${KAV_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " KAV_LICENSE_TEXT "${KAV_LICENSE_TEXT}")
file(READ ${CMAKE_CURRENT_LIST_DIR}/copyright.head KAV_COPYRIGHT_HEAD)
file(WRITE ${PROJECT_BINARY_DIR}/distribution/copyright
     "${KAV_COPYRIGHT_HEAD}License: Expat\n ${KAV_LICENSE_TEXT}\n")
install(FILES ${PROJECT_BINARY_DIR}/distribution/copyright DESTINATION ${KAV_DOC_DIR})

# The changelog of a package without a Debian revision, as Debian names it
# and compresses it: gzip -9, without the name and time of the file.
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/distribution/changelog.gz
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${PROJECT_BINARY_DIR}/distribution/changelog.gz
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
add_custom_target(kav-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/distribution/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/distribution/changelog.gz DESTINATION ${KAV_DOC_DIR})

install(FILES README.md DESTINATION ${KAV_DOC_DIR})
install(DIRECTORY docs DESTINATION ${KAV_DOC_DIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kav-check/examples
        PATTERN CMakeLists.txt EXCLUDE PATTERN *.cmake EXCLUDE)
# The programs are linked statically on purpose (a checker copied into a
# judge's sandbox runs there as it is): Debian's checker is told so.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kav-check)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kav-check)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kav-check developers <kav-check@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bubblewrap)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "g++ | c++-compiler, python3")
# CPack indents each line of the long description, and writes an empty line
# as the paragraph break Debian's lone dot is.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "answer checker for the route task kav, and its judging tools
kav-check decides whether an answer names a shortest valid route of the
route task kav, and prints one verdict line. It comes in the conventions of
testlib, ejudge, the Kattis problem package format (DOMjudge) and CMS.

Around it: a generator, a validator and a solver of tests; kav-package,
which writes a ready problem package for those judges; kav-judge, which
runs solutions on a test set with a judge's limits in a bubblewrap
sandbox; kav-stress, which finds and shrinks a failing test; and
kav-explain, which draws why an answer was rejected.")
include(CPack)
