# What a plant installs, and the Debian package made of it: cmake --build <dir> --target package
# writes pesagem-abate_<version>_amd64.deb into <dir>. Every install() rule of the tree (the
# translations' too) ends up in the package.
include(GNUInstallDirs)
set(PA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/pesagem-abate)

# The module sits in a private folder; pesagem-host finds it at ../lib/pesagem-abate from itself,
# the module finds its sounds at ../../share/pesagem-abate/sounds from itself.
install(TARGETS pesagemabate LIBRARY DESTINATION lib/pesagem-abate)
install(TARGETS pesagem-host scale-sim ecotrace-sim printer-sink RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES include/pesagemabate.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY sounds/ DESTINATION ${PA_DATA_DIR}/sounds FILES_MATCHING PATTERN "*.wav")

# The schema and its migration script, called as pesagem-db-migrate CONNINFO (a link: the script
# finds the schema beside its real path).
install(DIRECTORY db/schema/ DESTINATION ${PA_DATA_DIR}/db/schema FILES_MATCHING PATTERN "*.sql")
install(PROGRAMS db/migrate.sh DESTINATION ${PA_DATA_DIR}/db)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ../share/pesagem-abate/db/migrate.sh ${CMAKE_BINARY_DIR}/packaging/pesagem-db-migrate SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/pesagem-db-migrate DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES packaging/pesagem-abate.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/pesagem-abate.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES README.md docs/ARCHITECTURE.md docs/screenshot.png DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pesagem-abate)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pesagem-abate)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Slaughter-line carcass weighing station (module, host and simulators)")
set(CPACK_PACKAGE_CONTACT "Pesagem Abate <pesagem-abate@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The carcass weighing station of a slaughter line: reads the rail scale, records the weight of\n\
each half carcass in the plant's PostgreSQL database, reports it to the traceability service and\n\
prints the carcass labels. Holds the module library, the reference host pesagem-host, the scale,\n\
traceability-service and label-printer simulators, and the database schema with pesagem-db-migrate.")
# The libraries the programs link (dpkg-shlibdeps), and what they load or run without linking it:
# the X11 platform plugin, the audio back ends, psql for pesagem-db-migrate.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, postgresql-client")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
