# What ships: glyphrain.scr built apart by the win32 thread-model compilers for this build's
# architecture, written to build/<preset>/glyphrain.scr for every script that runs it; in the
# 32-bit build also the 64-bit saver (into GLYPHRAIN_WIN64_DIR, the win64 preset's folder), the
# installer that carries both, and the release folder dist/ (cmake --build --preset win32
# --target release). The checks of the shipped files are the "static" tests.
include(ExternalProject)

# glyphrain_ship_saver(<target> <arch> <folder>): builds the saver as it ships for arch (i686
# or x86_64) in <folder>/ship, writing <folder>/glyphrain.scr.
function(glyphrain_ship_saver target arch folder)
  ExternalProject_Add(${target}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${folder}/ship
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw.cmake
               -DGLYPHRAIN_WINDOWS_ARCH=${arch}
               -DGLYPHRAIN_MINGW_THREADS=win32
               -DCMAKE_BUILD_TYPE=MinSizeRel
               -DGLYPHRAIN_SHIP_ONLY=ON
               -DGLYPHRAIN_SHIP_OUTPUT_DIR=${folder}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${folder}/ship --target glyphrain
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${folder}/glyphrain.scr
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
endfunction()

set(GLYPHRAIN_SHIPPED_SCR ${CMAKE_BINARY_DIR}/glyphrain.scr)
glyphrain_ship_saver(glyphrain ${GLYPHRAIN_WINDOWS_ARCH} ${CMAKE_BINARY_DIR})

# glyphrain_static_checks(<name> <scr> <arch>): the saver file's import table against the
# committed list of what the oldest Windows of its architecture exports, its size, manifest and
# resources (the Chinese dialog against the original template, compiled by windres).
function(glyphrain_static_checks name scr arch)
  glyphrain_python_test(${name} DIRECTORY ${CMAKE_SOURCE_DIR}/tests/release
    MODULES test_imports test_saver_file
    ENVIRONMENT GLYPHRAIN_SCR=${scr} GLYPHRAIN_SCR_ARCH=${arch}
                GLYPHRAIN_OBJDUMP=${arch}-w64-mingw32-objdump
                GLYPHRAIN_WINDRES=${arch}-w64-mingw32-windres
    PROPERTIES LABELS static)
endfunction()
glyphrain_static_checks(release_saver ${GLYPHRAIN_SHIPPED_SCR} ${GLYPHRAIN_WINDOWS_ARCH})
# The writer of the language resources, on catalogues of the test's own.
glyphrain_python_test(dialog_resources DIRECTORY ${CMAKE_SOURCE_DIR}/tests/release
  MODULES test_dialog_resources PROPERTIES LABELS static)

if(NOT GLYPHRAIN_WINDOWS_ARCH STREQUAL "i686")
  return()
endif()

# The 64-bit saver for the installer, built where the win64 preset builds it; the two presets'
# builds of it are one (run them one after the other, not at once).
set(GLYPHRAIN_WIN64_DIR ${CMAKE_SOURCE_DIR}/build/win64 CACHE PATH
    "Folder of the 64-bit build, whose glyphrain.scr the installer carries")
set(GLYPHRAIN_SHIPPED_SCR64 ${GLYPHRAIN_WIN64_DIR}/glyphrain.scr)
glyphrain_ship_saver(glyphrain64 x86_64 ${GLYPHRAIN_WIN64_DIR})

find_program(MAKENSIS makensis)
if(NOT MAKENSIS)
  message(FATAL_ERROR "makensis not found: install the Debian package nsis (scripts/deps.sh does)")
endif()
set(GLYPHRAIN_INSTALLER ${CMAKE_BINARY_DIR}/GlyphrainSetup-${PROJECT_VERSION}.exe)
# makensis keeps each file's time: it is given copies that carry the commit's, and a new commit
# makes the installer again.
set(GLYPHRAIN_SOURCE_DATE ${CMAKE_BINARY_DIR}/source-date-epoch)
add_custom_target(glyphrain_source_date
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${GLYPHRAIN_SOURCE_DATE}
          -P ${CMAKE_SOURCE_DIR}/cmake/source_date.cmake
  BYPRODUCTS ${GLYPHRAIN_SOURCE_DATE}
  VERBATIM)
add_custom_command(
  OUTPUT ${GLYPHRAIN_INSTALLER}
  COMMAND ${CMAKE_COMMAND} -DMAKENSIS=${MAKENSIS} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DVERSION=${PROJECT_VERSION} -DVERSION_MAJOR=${PROJECT_VERSION_MAJOR}
          -DVERSION_MINOR=${PROJECT_VERSION_MINOR}
          -DSCR=${GLYPHRAIN_SHIPPED_SCR} -DSCR64=${GLYPHRAIN_SHIPPED_SCR64}
          -DSTAGE=${CMAKE_BINARY_DIR}/installer-files -DOUT_FILE=${GLYPHRAIN_INSTALLER}
          -P ${CMAKE_SOURCE_DIR}/cmake/installer.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/installer/glyphrain.nsi ${GLYPHRAIN_SHIPPED_SCR}
          ${GLYPHRAIN_SHIPPED_SCR64} ${CMAKE_SOURCE_DIR}/resources/glyphrain.ico
          ${CMAKE_SOURCE_DIR}/cmake/installer.cmake ${CMAKE_SOURCE_DIR}/cmake/source_date.cmake
          ${GLYPHRAIN_SOURCE_DATE} glyphrain_source_date glyphrain glyphrain64
  COMMENT "Building the installer GlyphrainSetup-${PROJECT_VERSION}.exe"
  VERBATIM)
add_custom_target(installer ALL DEPENDS ${GLYPHRAIN_INSTALLER})

# The zip's README.txt is the README as plain text (pandoc), and its texts have Windows' line
# ends: Notepad before Windows 10 1809 shows Unix ones as one line.
find_program(PANDOC pandoc)
find_program(ZIP zip)
if(NOT PANDOC OR NOT ZIP)
  message(FATAL_ERROR "pandoc or zip not found: install the Debian packages pandoc and zip "
                      "(scripts/deps.sh does)")
endif()
set(GLYPHRAIN_RELEASE_ARGS
    -DSCR=${GLYPHRAIN_SHIPPED_SCR} -DSCR64=${GLYPHRAIN_SHIPPED_SCR64}
    -DINSTALLER=${GLYPHRAIN_INSTALLER} -DVERSION=${PROJECT_VERSION}
    -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DPANDOC=${PANDOC} -DZIP=${ZIP})
add_custom_target(release
  COMMAND ${CMAKE_COMMAND} ${GLYPHRAIN_RELEASE_ARGS} -DDIST=${CMAKE_SOURCE_DIR}/dist
          -P ${CMAKE_SOURCE_DIR}/cmake/release.cmake
  DEPENDS installer glyphrain glyphrain64
  COMMENT "Writing the release to dist/"
  VERBATIM)

glyphrain_static_checks(release_saver64 ${GLYPHRAIN_SHIPPED_SCR64} x86_64)
# The installer as a file, and the release folder.
glyphrain_python_test(release_files DIRECTORY ${CMAKE_SOURCE_DIR}/tests/release
  MODULES test_installer_file test_release_dir
  ENVIRONMENT GLYPHRAIN_SCR=${GLYPHRAIN_SHIPPED_SCR} GLYPHRAIN_SCR64=${GLYPHRAIN_SHIPPED_SCR64}
              GLYPHRAIN_INSTALLER=${GLYPHRAIN_INSTALLER} GLYPHRAIN_CMAKE=${CMAKE_COMMAND}
              GLYPHRAIN_PANDOC=${PANDOC} GLYPHRAIN_ZIP=${ZIP}
  PROPERTIES LABELS static)

# A clone of the commit built in another folder on another day gives the same release.
glyphrain_python_test(release_reproducible DIRECTORY ${CMAKE_SOURCE_DIR}/tests/release
  MODULES test_reproducible
  ENVIRONMENT GLYPHRAIN_REPRODUCE=windows GLYPHRAIN_SCR=${GLYPHRAIN_SHIPPED_SCR}
              GLYPHRAIN_SCR64=${GLYPHRAIN_SHIPPED_SCR64} GLYPHRAIN_INSTALLER=${GLYPHRAIN_INSTALLER}
              GLYPHRAIN_PANDOC=${PANDOC} GLYPHRAIN_ZIP=${ZIP}
  PROPERTIES LABELS static TIMEOUT 1200)

if(NOT GLYPHRAIN_RUNS_32_BIT)
  return()
endif()
# The installer under Wine, in prefixes of its own (tests/e2e/test_installer.py): a 32-bit one,
# as on 32-bit Windows, and a 64-bit one, as on x64 Windows.
glyphrain_python_test(e2e_installer DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e
  MODULES test_installer
  ENVIRONMENT GLYPHRAIN_SCR=${GLYPHRAIN_SHIPPED_SCR} GLYPHRAIN_SCR64=${GLYPHRAIN_SHIPPED_SCR64}
              GLYPHRAIN_INSTALLER=${GLYPHRAIN_INSTALLER}
              GLYPHRAIN_WINE_RUN=${GLYPHRAIN_WINE_RUN} GLYPHRAIN_WINE_HOME=${GLYPHRAIN_WINE_HOME}
  PROPERTIES RESOURCE_LOCK wine_installer TIMEOUT 900 LABELS wine)
