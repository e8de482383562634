# Installs glyphrain where the screen-saver hosts look for it, and packs the same files into a
# Debian package (cpack, or the "package" target). With the prefix /usr, as the package has it:
#   /usr/libexec/xscreensaver/glyphrain                the hack, where XScreenSaver runs hacks from:
#                                                      the front door, which starts the others
#   /usr/libexec/xscreensaver/glyphrain-x11            the saver on X11
#   /usr/libexec/xscreensaver/glyphrain-settings       the settings dialog
#   /usr/libexec/xscreensaver/glyphrain-terminal       the saver in a terminal
#   /usr/libexec/xscreensaver/glyphrain-wayland        the saver on Wayland
#   /usr/libexec/xscreensaver/glyphrain-idle           the idle starter (glyphrain -idle TIME)
#   /usr/bin/glyphrain                                 a link to it, for "glyphrain -settings"
#   /usr/share/xscreensaver/config/glyphrain.xml       its options in XScreenSaver's settings
#   /usr/share/applications/screensavers/glyphrain.desktop   for MATE's screen saver and others
#   /usr/share/applications/glyphrain-settings.desktop       the settings dialog in the menus
#   /usr/share/man/man6/glyphrain.6.gz
#   /usr/share/locale/<lang>/LC_MESSAGES/glyphrain.mo  the texts in each language of po/
#   /usr/share/doc/glyphrain/copyright, changelog.gz   the licence and the release notes
#   /usr/share/lintian/overrides/glyphrain             why the front door is linked statically
#   /etc/xdg/autostart/glyphrain-idle.desktop          the idle starter at log-in, off until the
#                                                      user turns it on; a configuration file of
#                                                      the package, which keeps an
#                                                      administrator's edit
set(GLYPHRAIN_HACK_CONFIG_DIR "${CMAKE_INSTALL_DATADIR}/xscreensaver/config" CACHE STRING
    "Where XScreenSaver's settings read the hacks' option descriptions, below the prefix")
set(GLYPHRAIN_SCREENSAVERS_DIR "${CMAKE_INSTALL_DATADIR}/applications/screensavers" CACHE STRING
    "The desktop entries of screen savers that MATE's screen saver lists, below the prefix")

install(TARGETS glyphrain glyphrain-x11 glyphrain-settings glyphrain-wayland glyphrain-terminal
                glyphrain-idle
        RUNTIME DESTINATION ${GLYPHRAIN_HACK_DIR})
install(FILES data/glyphrain.xml DESTINATION ${GLYPHRAIN_HACK_CONFIG_DIR})

# The manual page, compressed as Debian keeps them.
find_program(GZIP gzip REQUIRED)
set(GLYPHRAIN_MAN_PAGE ${CMAKE_BINARY_DIR}/data/glyphrain.6.gz)
add_custom_command(
  OUTPUT ${GLYPHRAIN_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data
  COMMAND ${GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/data/glyphrain.6 > ${GLYPHRAIN_MAN_PAGE}
  DEPENDS data/glyphrain.6
  VERBATIM)
add_custom_target(glyphrain_man_page ALL DEPENDS ${GLYPHRAIN_MAN_PAGE})
install(FILES ${GLYPHRAIN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Debian's documentation of the package: the licence (LICENSE, its one home, under a line that
# names the package) and the release notes, compressed as Debian keeps them.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE GLYPHRAIN_LICENCE)
configure_file(packaging/debian/copyright.in ${CMAKE_BINARY_DIR}/data/copyright @ONLY)
set(GLYPHRAIN_CHANGELOG ${CMAKE_BINARY_DIR}/data/changelog.gz)
add_custom_command(
  OUTPUT ${GLYPHRAIN_CHANGELOG}
  COMMAND ${GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog
          > ${GLYPHRAIN_CHANGELOG}
  DEPENDS packaging/debian/changelog
  VERBATIM)
add_custom_target(glyphrain_changelog ALL DEPENDS ${GLYPHRAIN_CHANGELOG})
install(FILES ${CMAKE_BINARY_DIR}/data/copyright ${GLYPHRAIN_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME glyphrain)

# The catalogues, where gettext finds every program's.
foreach(language ${GLYPHRAIN_LANGUAGES})
  install(FILES ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/glyphrain.mo
          DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()

# The desktop entries (translated at build time) name the hack by its installed path, so they
# are written at install time, when the prefix is final (cmake --install --prefix, or the
# package's /usr).
set(GLYPHRAIN_DATA_DIR ${CMAKE_BINARY_DIR}/data)
install(CODE "
  set(GLYPHRAIN_HACK_PATH \"\${CMAKE_INSTALL_PREFIX}/${GLYPHRAIN_HACK_DIR}/glyphrain\")
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${GLYPHRAIN_DATA_DIR}/glyphrain.desktop.in\"
                 \"\${root}/${GLYPHRAIN_SCREENSAVERS_DIR}/glyphrain.desktop\" @ONLY)
  configure_file(\"${GLYPHRAIN_DATA_DIR}/glyphrain-settings.desktop.in\"
                 \"\${root}/${CMAKE_INSTALL_DATADIR}/applications/glyphrain-settings.desktop\" @ONLY)
  file(RELATIVE_PATH target \"\${root}/${CMAKE_INSTALL_BINDIR}\"
       \"\${root}/${GLYPHRAIN_HACK_DIR}/glyphrain\")
  file(MAKE_DIRECTORY \"\${root}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"\${target}\" \"\${root}/${CMAKE_INSTALL_BINDIR}/glyphrain\" SYMBOLIC)
  message(STATUS \"Installing: \${root}/${CMAKE_INSTALL_BINDIR}/glyphrain -> \${target}\")
")
# The autostart entry goes to the system's configuration folder: /etc with the prefix /usr, as
# GNUInstallDirs has it.
install(CODE "
  set(GLYPHRAIN_HACK_PATH \"\${CMAKE_INSTALL_PREFIX}/${GLYPHRAIN_HACK_DIR}/glyphrain\")
  set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  get_filename_component(leaf \"\${prefix}\" NAME)
  get_filename_component(parent \"\${prefix}\" DIRECTORY)
  if(leaf STREQUAL \"usr\")
    set(etc \"\${parent}/etc\")
  else()
    set(etc \"\${prefix}/etc\")
  endif()
  configure_file(\"${GLYPHRAIN_DATA_DIR}/glyphrain-idle.desktop.in\"
                 \"\${etc}/xdg/autostart/glyphrain-idle.desktop\" @ONLY)
  message(STATUS \"Installing: \${etc}/xdg/autostart/glyphrain-idle.desktop\")
")

# The Debian package: glyphrain_<version>_<arch>.deb, its dependencies computed from the binary.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glyphrain)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Glyphrain developers <glyphrain@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver of glyphs raining down, with your own messages")
# Debian's lines of a description stop at 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Columns of green glyphs grow down the screen, fade and flicker under a
sweeping highlight, and now and then one of up to sixteen messages of your
own materialises out of the rain. It runs alone, as a hack of XScreenSaver
and under MATE's screen saver, natively on Wayland on every output (started
by swayidle and the like), and in a terminal (glyphrain -terminal: tmux, GNU
screen, the console). Its settings dialog (glyphrain -settings) keeps the
settings in a file in the format of the Windows registry editor, shared with
the Windows version.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver, swayidle")
# The dialog's Chinese and Japanese texts need a font with their characters, which a fresh
# Debian has none of: the smallest that has them all, or the large one many desktops have.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# The autostart entry is the one file in /etc, the system's configuration: dpkg keeps an
# administrator's edit of it over upgrades and removal, and purging takes it.
file(WRITE ${CMAKE_BINARY_DIR}/package-control/conffiles
     "/etc/xdg/autostart/glyphrain-idle.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package-control/conffiles)
# Every time in the package is the commit's, read when cpack runs.
configure_file(cmake/cpack_project.cmake.in ${CMAKE_BINARY_DIR}/cpack_project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_project.cmake)
include(CPack)

# End to end on Xvfb: the dialog driven as a user, the options for one run, installing by hand,
# the package installed and run by Debian's XScreenSaver, and installed into a clean Debian 12
# tree (the last two as root; skipped with a message otherwise).
foreach(suite dialog run_options install package debian12)
  glyphrain_python_test(linux_e2e_${suite} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/linux/e2e
    MODULES test_linux_${suite} ENVIRONMENT ${GLYPHRAIN_LINUX_E2E_ENVIRONMENT}
    PROPERTIES TIMEOUT 900)
endforeach()
set_tests_properties(linux_e2e_package PROPERTIES RUN_SERIAL ON)
# The package as Debian's lintian checks it, and a clone of the commit built in another folder
# on another day giving the same package.
glyphrain_python_test(linux_package_lint DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/release
  MODULES test_debian_package PROPERTIES TIMEOUT 300)
glyphrain_python_test(linux_reproducible DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests/release
  MODULES test_reproducible ENVIRONMENT GLYPHRAIN_REPRODUCE=linux PROPERTIES TIMEOUT 1200)
