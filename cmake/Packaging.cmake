# Installation and the Debian package.
#   cmake --install build --prefix /usr   the programs, their manual pages, platefit's desktop
#                                         entry, icons and AppStream metadata, the README and
#                                         the examples
#   cpack -G DEB (in the build folder)    the same as a .deb; its library dependencies come
#                                         from dpkg-shlibdeps
# Included before the folders, so that their install(TARGETS) see the GNU install folders.

set(MOON_PACKAGE_NAME moon-parallax)
include(GNUInstallDirs)
# Named after the package, where Debian wants the copyright file, whatever an older cache
# or a library's package file made of CMAKE_INSTALL_DOCDIR.
set(MOON_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${MOON_PACKAGE_NAME})

set(MOON_APP_ID "org.example.moonparallax.platefit" CACHE STRING
    "AppStream id of platefit, also the name of its desktop entry and icon")
set(MOON_PACKAGE_MAINTAINER "MoonParallax developers <moon-parallax@example.org>" CACHE STRING
    "Maintainer field of the Debian package")

set(moon_pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(moon_pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${moon_pkg_out})

# The changelog and the AppStream release list are history, written by hand; a version
# bump without an entry in both is a mistake that the build names at once.
file(STRINGS ${moon_pkg_src}/changelog moon_changelog_top LIMIT_COUNT 1)
if(NOT moon_changelog_top MATCHES "^${MOON_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}")
endif()
file(READ ${moon_pkg_src}/platefit.metainfo.xml.in moon_metainfo)
if(NOT moon_metainfo MATCHES "<releases>[ \n]*<release version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "packaging/platefit.metainfo.xml.in: the newest release is not ${PROJECT_VERSION}")
endif()

# Manual pages and the changelog are installed compressed, as Debian has them; -n keeps
# the build time out of the files.
find_program(MOON_GZIP gzip REQUIRED)
set(moon_generated)
function(moon_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${MOON_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  set(moon_generated ${moon_generated} ${output} PARENT_SCOPE)
endfunction()

set(moon_programs dualsight)
if(MOON_BUILD_WINDOW)
  list(APPEND moon_programs platefit)
endif()
foreach(program IN LISTS moon_programs)
  configure_file(${moon_pkg_src}/${program}.1.in ${moon_pkg_out}/${program}.1 @ONLY)
  moon_gzip(${moon_pkg_out}/${program}.1 ${moon_pkg_out}/${program}.1.gz)
  install(FILES ${moon_pkg_out}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
moon_gzip(${moon_pkg_src}/changelog ${moon_pkg_out}/changelog.gz)

if(MOON_BUILD_WINDOW)
  configure_file(${moon_pkg_src}/platefit.desktop.in ${moon_pkg_out}/${MOON_APP_ID}.desktop @ONLY)
  configure_file(${moon_pkg_src}/platefit.metainfo.xml.in
                 ${moon_pkg_out}/${MOON_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${moon_pkg_out}/${MOON_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${moon_pkg_out}/${MOON_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${moon_pkg_src}/platefit.svg RENAME ${MOON_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # The bitmap icon is drawn from the SVG, so the two cannot differ.
  find_program(MOON_RSVG_CONVERT rsvg-convert)
  if(MOON_RSVG_CONVERT)
    set(icon_png ${moon_pkg_out}/${MOON_APP_ID}.png)
    add_custom_command(OUTPUT ${icon_png}
      COMMAND ${MOON_RSVG_CONVERT} -w 64 -h 64 -o ${icon_png} ${moon_pkg_src}/platefit.svg
      DEPENDS ${moon_pkg_src}/platefit.svg VERBATIM)
    list(APPEND moon_generated ${icon_png})
    install(FILES ${icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
  else()
    message(WARNING "rsvg-convert not found (Debian librsvg2-bin): no 64 px icon is installed")
  endif()
endif()
add_custom_target(moon_package_files ALL DEPENDS ${moon_generated})

# platefit's decoder helper for FITS and camera raw files, a program of the package's own,
# not for the user's PATH; installed when the whole project has been read (it is made in
# picture/).
set(MOON_DECODER_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/${MOON_PACKAGE_NAME})
if(MOON_BUILD_WINDOW)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL
    install TARGETS moon-parallax-decoder RUNTIME DESTINATION ${MOON_DECODER_INSTALL_DIR})
endif()

install(FILES README.md ${moon_pkg_src}/copyright ${moon_pkg_out}/changelog.gz
        DESTINATION ${MOON_INSTALL_DOCDIR})
# The partner schools' photographs and platefit's results files from them ship too, so
# that the README's "dualsight RESULTS1 RESULTS2" runs on the installed files.
install(FILES examples/dualsight/README.md examples/dualsight/answers.txt
              "examples/dualsight/Kiel+Windhoek(4)35200920.00UT.txt"
              "examples/dualsight/Kiel+Windhoek(3)35200920.00UT.svg"
              "examples/dualsight/Kiel(C. Meier)030520092000UT.txt"
              "examples/dualsight/Windhoek(D. Nkosi)030520092000UT.txt"
              examples/dualsight/kiel-2009-05-03.jpg examples/dualsight/windhoek-2009-05-03.jpg
        DESTINATION ${MOON_INSTALL_DOCDIR}/examples/dualsight)
install(FILES examples/platefit/README.md examples/platefit/hamburg-2009-05-03.jpg
              examples/platefit/fitting-screen.png examples/platefit/measurement-screen.png
              examples/platefit/crescent-2009-05-29.jpg
              "examples/platefit/Hamburg(Observatory)290520092000UT.txt"
              "examples/platefit/Hamburg(Observatory)290520092000UT.wcs"
        DESTINATION ${MOON_INSTALL_DOCDIR}/examples/platefit)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${MOON_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The MoonParallax developers")
set(CPACK_PACKAGE_CONTACT ${MOON_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Moon's distance from its parallax, measured on photographs")
set(CPACK_PACKAGE_DESCRIPTION
"Observers at two distant places photograph the Moon at the same instant
with two reference objects. platefit (a keyboard-driven window program)
fits circles to the reference objects and the Moon on each photograph and
derives the Moon's topocentric right ascension and declination; dualsight
(a console program) computes the Moon's geocentric distance from the two
observations by four methods and writes a report.

Planet positions come from the programs' own series of the Sun, the
planets and the Moon. Both programs speak German or English.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MOON_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
if(MOON_BUILD_WINDOW)
  # Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's X11 window plugin, and the
  # Liberation fonts that platefit loads from their files for its screens.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
  # The plate solution reads the star catalogue at run time.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS kstars-data)
  # platefit --solve without --near runs astrometry.net's solve-field with its index files.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "astrometry.net, astrometry-data-tycho2-10-19")
endif()
include(CPack)
