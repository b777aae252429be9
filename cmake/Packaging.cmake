# Installing the Linux program and its Debian package: the program, the freedesktop files that make the
# desktop open *.00F ... *.99F with it, the checker's manual page, and the package's dependencies.
#   cmake --preset package && cmake --build --preset package && cpack --preset package
# The installed files name the program by its installed path, so the prefix is chosen when configuring
# (CMAKE_INSTALL_PREFIX, /usr for the package).
include(GNUInstallDirs)

# The registration's files, written by the same code as the user's registration, for the program at its
# installed path. A stamp stands for them: the folder is written whole every time.
set(xdg_data "${CMAKE_BINARY_DIR}/xdg-data")
add_custom_command(
  OUTPUT "${xdg_data}.stamp"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${xdg_data}"
  COMMAND xdg_data_files "${xdg_data}" "${CMAKE_INSTALL_FULL_BINDIR}/$<TARGET_FILE_NAME:rpoview>"
  COMMAND "${CMAKE_COMMAND}" -E touch "${xdg_data}.stamp"
  DEPENDS xdg_data_files
  COMMENT "Writing the desktop entry, the mime package and the icons"
  VERBATIM)
add_custom_target(rpoview_xdg_data ALL DEPENDS "${xdg_data}.stamp")
install(DIRECTORY "${xdg_data}/" DESTINATION "${CMAKE_INSTALL_DATADIR}")
install(CODE "
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL \"${CMAKE_INSTALL_PREFIX}\")
    message(WARNING \"The desktop entry starts ${CMAKE_INSTALL_FULL_BINDIR}/rpoview: configure with \"
                    \"-DCMAKE_INSTALL_PREFIX=\${CMAKE_INSTALL_PREFIX} to install elsewhere.\")
  endif()")

# The program looks for 7zz in its own folder. In /usr/bin that is the 7zip package's own; installed
# anywhere else it gets a link to the system's, as in the build folder.
if(RPOVIEW_7ZZ)
  install(CODE "
    set(bin \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    if(NOT bin STREQUAL \"/usr/bin\")
      message(STATUS \"Linking: \$ENV{DESTDIR}\${bin}/7zz -> ${RPOVIEW_7ZZ}\")
      file(CREATE_LINK \"${RPOVIEW_7ZZ}\" \"\$ENV{DESTDIR}\${bin}/7zz\" SYMBOLIC)
    endif()")
endif()

# rpocheck's manual page, in English and in Russian, compressed as Debian keeps them. The program itself
# is installed by src/cli.
find_program(RPOVIEW_GZIP gzip REQUIRED)
set(man_pages "")
foreach(page IN ITEMS "rpocheck.1=man1" "rpocheck.ru.1=ru/man1")
  string(REPLACE "=" ";" page "${page}")
  list(GET page 0 source)
  list(GET page 1 section)
  set(man "${CMAKE_BINARY_DIR}/man/${section}/rpocheck.1")
  configure_file("${PROJECT_SOURCE_DIR}/resources/man/${source}" "${man}" @ONLY)
  add_custom_command(OUTPUT "${man}.gz"
    COMMAND "${RPOVIEW_GZIP}" -9nkf "${man}"
    DEPENDS "${man}"
    VERBATIM)
  install(FILES "${man}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/${section}")
  list(APPEND man_pages "${man}.gz")
endforeach()
add_custom_target(rpocheck_man ALL DEPENDS ${man_pages})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rpoview)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "rpoview developers" CACHE STRING "The package's maintainer")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Shows and edits the record files of registered postal items (*.00F to *.99F):
a header line and one record per line, fields separated by |, usually in
Windows-1251, sometimes packed in a ZIP archive. Opens a file through a private
working copy, shows it in one table, finds an identifier as it is typed, sorts
by a column, edits cells and writes the table back into the file or the
archive. Opening such a file on the desktop starts the program.

rpocheck, its console companion, checks such files before they are sent on:
the postal identifiers (forms, check digits, Cyrillic letters in place of
Latin ones, service letters), duplicates within and across files, records
that a save would cut, and counts by kind; reports for people, CSV or JSON.")
# The Qt libraries are found by dpkg-shlibdeps. The rest is loaded or started at run time: the xcb
# platform plugin, Qt's Russian translation, the font whose metrics the window's layout is made for
# (with DejaVu Sans, the only font a bare system has, the search box's label is cut), the archiver,
# and the tools that rebuild the type and desktop entry databases through their triggers when the
# package comes or goes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "7zip, qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation2 | fonts-liberation, \
shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme")

include(CPack)
