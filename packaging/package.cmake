# The manual pages, the copyright file and the changelog (installed by cmake --install as
# well), and the Debian package that bash scripts/package makes of what cmake --install puts
# in place: under /usr, stripped, its library dependencies found by dpkg-shlibdeps from the
# programs themselves.
set(TOVAREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tovarel)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${TOVAREL_DOC_DIR})
# Compressed as Debian wants it: at the highest level, without name or time in the header, so
# the same changelog always gives the same bytes.
set(TOVAREL_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/changelog)
set(TOVAREL_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TOVAREL_CHANGELOG})
execute_process(COMMAND gzip -9 -n -c ${TOVAREL_CHANGELOG}
    OUTPUT_FILE ${TOVAREL_CHANGELOG_GZ} COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${TOVAREL_CHANGELOG_GZ} DESTINATION ${TOVAREL_DOC_DIR})
foreach(page tovarel.1 tovarel-cli.1)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${page})
    execute_process(COMMAND gzip -9 -n -c ${CMAKE_CURRENT_LIST_DIR}/${page}
        OUTPUT_FILE ${CMAKE_BINARY_DIR}/${page}.gz COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${CMAKE_BINARY_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovarel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Zelvorantix)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for workbooks of questions and answers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Tovarel edits workbooks: study material made of question sets, each with a
question, an answer, an optional hint and an optional supplement. A workbook
is a UTF-8 HTML file that stays readable in a web browser and editable by
hand, or a zip archive that keeps that file together with its pictures.
.
The editor shows a workbook as a table with an edit pane and an HTML
preview, with undo and redo of every edit, find and replace, checks for
blank and duplicate items, sorting, bookmarks and HTML tag insertion, in
English and Japanese. tovarel-cli converts, checks, sorts, previews,
exports and imports workbooks from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zelvorantix <tovarel@zelvorantix.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the editor names for Japanese text, Qt's own translated texts (file dialogs,
# message box buttons), the Wayland platform of Qt and an English dictionary for spelling
# (libenchant-2 itself comes in through the shared library dependencies).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-cjk, qt6-translations-l10n, qt6-wayland, hunspell-en-us")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY tovarel)
include(CPack)
