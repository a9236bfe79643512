# Installation into the standard places and the Debian package.
#
#   cmake --install build/release --prefix /usr/local
#     bin/                      planner, planner-cli, updater
#     share/loxel4/             the installation folder's content (data/)
#     share/applications/       the desktop entry
#     share/icons/hicolor/      the window icon at every size it is painted at
#     share/mime/packages/      the ".arf" plan type, opened by the planner
#     share/metainfo/           the software centre's description
#
# The programs find share/loxel4 from their own folder (GetProgramFolder), so
# any prefix works; in a build tree the data lies beside them instead.
include(GNUInstallDirs)

set(LOXEL_APP_ID de.tarvik.Loxel4)
add_subdirectory(${CMAKE_SOURCE_DIR}/tools/make-icons ${CMAKE_BINARY_DIR}/tools/make-icons)

install(TARGETS planner planner-cli updater RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/loxel4)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${LOXEL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${LOXEL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/loxel4-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${LOXEL_APP_ID}.xml)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Debian wants a copyright file, a compressed change log and compressed
# manual pages; an installation by hand gets them as well.
set(loxel_doc_dir ${CMAKE_BINARY_DIR}/package-doc)
set(loxel_compressed ${loxel_doc_dir}/changelog.gz)
foreach(page planner planner-cli updater)
  list(APPEND loxel_compressed ${loxel_doc_dir}/${page}.1.gz)
endforeach()
foreach(compressed ${loxel_compressed})
  get_filename_component(plain ${compressed} NAME_WLE)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${loxel_doc_dir}
    COMMAND gzip -n -9 -c ${CMAKE_SOURCE_DIR}/desktop/${plain} > ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/desktop/${plain}
    COMMENT "Compressing ${plain}")
endforeach()
add_custom_target(loxel_package_doc ALL DEPENDS ${loxel_compressed})
install(FILES ${CMAKE_SOURCE_DIR}/desktop/copyright ${loxel_doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/loxel4)
install(FILES ${loxel_doc_dir}/planner.1.gz ${loxel_doc_dir}/planner-cli.1.gz ${loxel_doc_dir}/updater.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME loxel4)
set(CPACK_PACKAGE_VENDOR Tarvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Loxel maintainers <loxel@tarvik.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "model railway layout planner")
set(CPACK_PACKAGE_DESCRIPTION
    "Loxel plans model railway layouts. Track is laid from catalogues of real\n"
    "commercial track pieces, joined at the connectors, bent as flex track and\n"
    "raised on gradients. The plan is counted against the pieces the modeller\n"
    "owns, printed at 1:1 on tiled pages and exported as SVG, DXF, HPGL or\n"
    "bitmap. Open plans are copied for recovery every few minutes.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shared libraries the programs link, with their versions, come from
# dpkg-shlibdeps; what Qt loads at run time (the platform plug-ins) and the
# plan font are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
