# What ships: glyphrain.scr built apart by the win32 thread-model compilers, its installer and
# the release folder dist/ (cmake --build --preset win32 --target release).
include(ExternalProject)

set(GLYPHRAIN_SHIP_DIR ${CMAKE_BINARY_DIR}/ship)
# Written where the build always put it, build/win32/glyphrain.scr, for every script that runs it.
set(GLYPHRAIN_SHIPPED_SCR ${CMAKE_BINARY_DIR}/glyphrain.scr)
ExternalProject_Add(glyphrain
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${GLYPHRAIN_SHIP_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686-win32.cmake
             -DCMAKE_BUILD_TYPE=MinSizeRel
             -DGLYPHRAIN_SHIP_ONLY=ON
             -DGLYPHRAIN_SHIP_OUTPUT_DIR=${CMAKE_BINARY_DIR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${GLYPHRAIN_SHIP_DIR} --target glyphrain
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${GLYPHRAIN_SHIPPED_SCR}
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

find_program(MAKENSIS makensis)
if(NOT MAKENSIS)
  message(FATAL_ERROR "makensis not found: install the Debian package nsis (scripts/deps.sh does)")
endif()
set(GLYPHRAIN_INSTALLER ${CMAKE_BINARY_DIR}/GlyphrainSetup-${PROJECT_VERSION}.exe)
add_custom_command(
  OUTPUT ${GLYPHRAIN_INSTALLER}
  COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8
          -DVERSION=${PROJECT_VERSION}
          -DVERSION_MAJOR=${PROJECT_VERSION_MAJOR}
          -DVERSION_MINOR=${PROJECT_VERSION_MINOR}
          -DSCR_FILE=${GLYPHRAIN_SHIPPED_SCR}
          -DICON_FILE=${CMAKE_SOURCE_DIR}/resources/glyphrain.ico
          -DOUT_FILE=${GLYPHRAIN_INSTALLER}
          ${CMAKE_SOURCE_DIR}/installer/glyphrain.nsi
  DEPENDS ${CMAKE_SOURCE_DIR}/installer/glyphrain.nsi ${GLYPHRAIN_SHIPPED_SCR}
          ${CMAKE_SOURCE_DIR}/resources/glyphrain.ico glyphrain
  COMMENT "Building the installer GlyphrainSetup-${PROJECT_VERSION}.exe"
  VERBATIM)
add_custom_target(installer ALL DEPENDS ${GLYPHRAIN_INSTALLER})

add_custom_target(release
  COMMAND ${CMAKE_COMMAND}
          -DSCR=${GLYPHRAIN_SHIPPED_SCR}
          -DINSTALLER=${GLYPHRAIN_INSTALLER}
          -DVERSION=${PROJECT_VERSION}
          -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DDIST=${CMAKE_SOURCE_DIR}/dist
          -P ${CMAKE_SOURCE_DIR}/cmake/release.cmake
  DEPENDS installer glyphrain
  COMMENT "Writing the release to dist/"
  VERBATIM)

# The shipped files: the saver's import table against the committed list of what old Windows
# exports, the installer's icon and version information.
glyphrain_python_test(release_files DIRECTORY ${CMAKE_SOURCE_DIR}/tests/release
  MODULES test_imports test_installer_file test_release_dir
  ENVIRONMENT GLYPHRAIN_SCR=${GLYPHRAIN_SHIPPED_SCR} GLYPHRAIN_INSTALLER=${GLYPHRAIN_INSTALLER}
              GLYPHRAIN_OBJDUMP=${CMAKE_OBJDUMP} GLYPHRAIN_CMAKE=${CMAKE_COMMAND})

# The installer under Wine, in a prefix of its own (tests/e2e/test_installer.py).
glyphrain_python_test(e2e_installer DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e
  MODULES test_installer
  ENVIRONMENT GLYPHRAIN_SCR=${GLYPHRAIN_SHIPPED_SCR} GLYPHRAIN_INSTALLER=${GLYPHRAIN_INSTALLER}
              GLYPHRAIN_WINE_RUN=${CMAKE_SOURCE_DIR}/scripts/wine-run
              GLYPHRAIN_WINE_HOME=${CMAKE_BINARY_DIR}/wine
  PROPERTIES RESOURCE_LOCK wine_installer TIMEOUT 600)
