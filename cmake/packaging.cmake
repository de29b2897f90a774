# Installation into the standard places of a Linux desktop, and the Debian package, all with the
# identity set by the project (name, version, identifier, maintainer).
include(GNUInstallDirs)

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${ORU_PACKAGE_NAME})
install(TARGETS ludora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ORU_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORU_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/shell/icons/hicolor/${size}x${size}/apps/${ORU_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/shell/icons/hicolor/scalable/apps/${ORU_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page, the changelog of this version and the copyright, as Debian keeps them:
# the first two compressed without a time stamp, so the same tree gives the same package.
execute_process(COMMAND date -u -R -d "${ORU_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE ORU_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(linux_dir ${PROJECT_SOURCE_DIR}/shell/linux)
set(docs_dir ${PROJECT_BINARY_DIR}/package-docs)
configure_file(${linux_dir}/ludora.1.in ${docs_dir}/ludora.1 @ONLY)
configure_file(${linux_dir}/changelog.in ${docs_dir}/changelog @ONLY)
configure_file(${linux_dir}/copyright.in ${docs_dir}/copyright @ONLY)
set(compressed)
foreach(doc ludora.1 changelog)
  add_custom_command(OUTPUT ${docs_dir}/${doc}.gz
    COMMAND gzip -9 -n -c ${docs_dir}/${doc} > ${docs_dir}/${doc}.gz
    DEPENDS ${docs_dir}/${doc}
    COMMENT "Compressing ${doc}")
  list(APPEND compressed ${docs_dir}/${doc}.gz)
endforeach()
add_custom_target(package_docs ALL DEPENDS ${compressed})
install(FILES ${docs_dir}/ludora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${docs_dir}/changelog.gz ${docs_dir}/copyright DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ORU_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${ORU_AUTHORS}")
set(CPACK_PACKAGE_CONTACT "${ORU_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A window for one website: Debian's section for web clients. (The games section is for
# packages that carry games in /usr/games; the games here are the site's.)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "window of its own for the Ludora board and card games site")
set(CPACK_PACKAGE_DESCRIPTION "Ludora desktop shows the Ludora website of online board and card games in a
window of its own. At start it shows a small splash page that waits until the
site's server can be reached, retrying every few seconds.

The window stays on the site: other web, mail and telephone addresses open in
the desktop's default programs, and no second window is opened. One instance
runs per session, and the window reopens where and how it was left.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Used at run time without being linked: Qt's translation catalogues for the texts of its
# dialogs, and xdg-open for the addresses handed to the desktop. (The engine's helper process,
# QtWebEngineProcess of libqt6webenginecore6-bin, comes with the engine library's own
# dependency, which dpkg-shlibdeps finds.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, xdg-utils")
# Qt's Wayland platform: in a Wayland session the window then runs natively (its app id, brought
# forward by xdg-activation); without it, Qt runs the window through XWayland. Qt's
# xdg-desktop-portal theme: the desktop's own file chooser; without it, Qt's.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-xdgdesktopportal-platformtheme")
set(CPACK_STRIP_FILES ON)
include(CPack)
