# Installs Lumora as a program and describes its Debian package, which
# scripts/package.sh builds with CPack: the executable (the page is embedded in it),
# the desktop entry and icons, the Python client for Debian's python3, and the
# documents Debian's policy asks for.

include(GNUInstallDirs)

set(CPACK_PACKAGE_CONTACT "Lumora developers <lumora@tolvane.com>")
set(documents "${PROJECT_BINARY_DIR}/packaging")

install(TARGETS lumora RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES packaging/lumora.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
foreach(icon IN ITEMS "32x32:32x32.png" "128x128:128x128.png" "128x128@2:128x128@2x.png" "256x256:icon.png")
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 size)
  list(GET icon 1 file)
  install(FILES "icons/${file}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps" RENAME lumora.png)
endforeach()
# Debian's python3 reads every version's modules from lib/python3/dist-packages.
# The client reads its copy of the declaration of the commands; py.typed says it has hints.
install(DIRECTORY python/lumora DESTINATION lib/python3/dist-packages
        FILES_MATCHING PATTERN "*.py" PATTERN "declaration.json" PATTERN "py.typed" PATTERN "__pycache__" EXCLUDE)
install(FILES README.md "${documents}/copyright" "${documents}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(DIRECTORY examples/ DESTINATION "${CMAKE_INSTALL_DOCDIR}/examples" FILES_MATCHING PATTERN "*.py" PATTERN "*.csv")
install(FILES "${documents}/lumora.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# The licences of what the embedded page carries: the chart toolkit (which bundles
# fancy-canvas) and the two fonts.
set(embedded_modules lightweight-charts fancy-canvas @fontsource/inter @fontsource/jetbrains-mono)
list(TRANSFORM embedded_modules PREPEND "${PROJECT_SOURCE_DIR}/node_modules/")
add_custom_command(
  OUTPUT "${documents}/copyright"
  COMMAND "${CMAKE_COMMAND}" -DTEMPLATE=${PROJECT_SOURCE_DIR}/packaging/copyright.in
          "-DMODULES=${embedded_modules}" -DOUTPUT=${documents}/copyright
          -P "${PROJECT_SOURCE_DIR}/cmake/WriteCopyright.cmake"
  DEPENDS packaging/copyright.in cmake/WriteCopyright.cmake "${PROJECT_SOURCE_DIR}/package-lock.json"
  COMMENT "Writing the package's copyright file"
  VERBATIM)

# The changelog, dated when the build was configured (or at SOURCE_DATE_EPOCH).
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(packaging/changelog.in "${documents}/changelog" @ONLY)

# Debian installs changelogs and manual pages compressed, without a time stamp inside.
foreach(input IN ITEMS "${documents}/changelog" "${PROJECT_SOURCE_DIR}/packaging/lumora.1")
  get_filename_component(name "${input}" NAME)
  add_custom_command(OUTPUT "${documents}/${name}.gz" COMMAND gzip -9 -n -c "${input}" > "${documents}/${name}.gz"
                     DEPENDS "${input}")
endforeach()
add_custom_target(package_documents ALL
                  DEPENDS "${documents}/copyright" "${documents}/changelog.gz" "${documents}/lumora.1.gz")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chart window for financial time series, driven by another program")
# CPack indents these lines under the summary, as the control file's format asks.
set(CPACK_PACKAGE_DESCRIPTION "A trading script, strategy runner or back-tester starts lumora, writes one
JSON command a line to its standard input and reads what the user does from its
standard output. Lumora draws candles, lines, volume, indicator panes, markers,
drawing tools and trading panels.

The Python client library is installed for python3 as the module lumora.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries' packages come from dpkg-shlibdeps; python3 runs the client and postinst.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3 (>= 3.11)")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-pandas, xvfb")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/packaging/postinst;${PROJECT_SOURCE_DIR}/packaging/prerm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
include(CPack)
