# What a plant installs, and the Debian package made of it: cmake --build <dir> --target package
# writes pesagem-abate_<version>_amd64.deb into <dir>. Every install() rule of the tree (the
# translations' too) ends up in the package.
include(GNUInstallDirs)
set(PA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/pesagem-abate)

# The module sits in a private folder; pesagem-host finds it at ../lib/pesagem-abate from itself,
# the module finds its sounds at ../../share/pesagem-abate/sounds from itself.
install(TARGETS pesagemabate LIBRARY DESTINATION lib/pesagem-abate)
install(TARGETS pesagem-host scale-sim ecotrace-sim printer-sink RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The public libraries (src/api) the way Debian splits a library: each run-time package holds its
# versioned library, each -dev package the link, its headers, its part of the CMake package and its
# pkg-config file (the services' -dev also the station's C header for hosts).
include(CMakePackageConfigHelpers)
set(PA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/PesagemAbate)
# Relocatable pkg-config files: the prefix is found from the file's own folder.
file(RELATIVE_PATH PA_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix/)
string(REGEX REPLACE "/$" "" PA_PC_TO_PREFIX "${PA_PC_TO_PREFIX}")
set(PA_DIALOGS_HEADERS Session.h Lookup.h ErrorDialog.h)
list(TRANSFORM PA_DIALOGS_HEADERS PREPEND include/pesagemabate/ OUTPUT_VARIABLE PA_DIALOGS_HEADER_FILES)

install(TARGETS pesagemabate_services EXPORT PesagemAbateTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
install(DIRECTORY include/pesagemabate DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
        PATTERN Session.h EXCLUDE PATTERN Lookup.h EXCLUDE PATTERN ErrorDialog.h EXCLUDE PATTERN *.in EXCLUDE)
install(FILES include/pesagemabate.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/include/pesagemabate/Version.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pesagemabate COMPONENT dev)
install(EXPORT PesagemAbateTargets NAMESPACE PesagemAbate:: DESTINATION ${PA_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(packaging/PesagemAbateConfig.cmake.in ${CMAKE_BINARY_DIR}/packaging/PesagemAbateConfig.cmake
                              INSTALL_DESTINATION ${PA_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/PesagemAbateConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/PesagemAbateConfig.cmake ${CMAKE_BINARY_DIR}/packaging/PesagemAbateConfigVersion.cmake
        DESTINATION ${PA_CMAKE_DIR} COMPONENT dev)
configure_file(packaging/pesagemabate-services.pc.in ${CMAKE_BINARY_DIR}/packaging/pesagemabate-services.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/pesagemabate-services.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# The dialogs: their targets file is a component of the same CMake package (PesagemAbate::Dialogs),
# loaded by PesagemAbateConfig.cmake when the -dev package put it there.
install(TARGETS pesagemabate_dialogs EXPORT PesagemAbateDialogsTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dialogs NAMELINK_COMPONENT dialogs_dev)
install(FILES ${PA_DIALOGS_HEADER_FILES} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pesagemabate COMPONENT dialogs_dev)
install(EXPORT PesagemAbateDialogsTargets NAMESPACE PesagemAbate:: DESTINATION ${PA_CMAKE_DIR} COMPONENT dialogs_dev)
configure_file(packaging/pesagemabate-dialogs.pc.in ${CMAKE_BINARY_DIR}/packaging/pesagemabate-dialogs.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/pesagemabate-dialogs.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dialogs_dev)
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
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL station runtime dev dialogs dialogs_dev)
set(CPACK_PACKAGE_NAME pesagem-abate)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Slaughter-line carcass weighing station (module, host and simulators)")
set(CPACK_PACKAGE_CONTACT "Pesagem Abate <pesagem-abate@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_STATION_PACKAGE_NAME pesagem-abate)
set(CPACK_DEBIAN_STATION_DESCRIPTION
    "The carcass weighing station of a slaughter line: reads the rail scale, records the weight of\n\
each half carcass in the plant's PostgreSQL database, reports it to the traceability service and\n\
prints the carcass labels. Holds the module library, the reference host pesagem-host, the scale,\n\
traceability-service and label-printer simulators, and the database schema with pesagem-db-migrate.")
# The libraries the programs link (dpkg-shlibdeps), and what they load or run without linking it:
# the X11 platform plugin, the audio back ends, psql for pesagem-db-migrate.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file in each library's run-time package: a package built against it depends on it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_STATION_PACKAGE_DEPENDS "qt6-qpa-plugins, postgresql-client")
set(CPACK_DEBIAN_STATION_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The terminal's folder for the station's local copy of weights, shared by its operators.
set(CPACK_DEBIAN_STATION_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postinst)
set(CPACK_DEBIAN_STATION_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libpesagemabate-services${PA_API_SOVERSION})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "Public API of the carcass weighing station's services (run-time library)\n\
The SOAP clients of the outside services with their registry, and the Pix charges with their\n\
dynamic BR Code, for the enterprise system's other programs.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libpesagemabate-services-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libpesagemabate-services${PA_API_SOVERSION} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "Public API of the carcass weighing station's services (development files)\n\
Headers under pesagemabate/, the CMake package (find_package(PesagemAbate), target\n\
PesagemAbate::Services), the pkg-config file pesagemabate-services, and pesagemabate.h, the\n\
C interface a host program loads the station module through.")
set(CPACK_DEBIAN_DIALOGS_PACKAGE_NAME libpesagemabate-dialogs${PA_API_SOVERSION})
set(CPACK_DEBIAN_DIALOGS_PACKAGE_SECTION libs)
# The services library is ours, not yet known to dpkg: dpkg-shlibdeps reads it from the build tree
# and the dependency on its package is written here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/src/api)
set(CPACK_DEBIAN_DIALOGS_PACKAGE_DEPENDS "libpesagemabate-services${PA_API_SOVERSION} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DIALOGS_DESCRIPTION
    "Public API of the carcass weighing station's dialogs (run-time library)\n\
The lookup dialogs and the error dialog of the enterprise system's screens, reading the plant's\n\
PostgreSQL database through a session opened from a libpq connection string.")
set(CPACK_DEBIAN_DIALOGS_DEV_PACKAGE_NAME libpesagemabate-dialogs-dev)
set(CPACK_DEBIAN_DIALOGS_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DIALOGS_DEV_PACKAGE_DEPENDS
    "libpesagemabate-dialogs${PA_API_SOVERSION} (= ${PROJECT_VERSION}), libpesagemabate-services-dev (= ${PROJECT_VERSION}), qt6-base-dev")
set(CPACK_DEBIAN_DIALOGS_DEV_DESCRIPTION
    "Public API of the carcass weighing station's dialogs (development files)\n\
Headers pesagemabate/Session.h, Lookup.h and ErrorDialog.h, the CMake target\n\
PesagemAbate::Dialogs (find_package(PesagemAbate COMPONENTS Dialogs)) and the pkg-config file\n\
pesagemabate-dialogs.")
include(CPack)
