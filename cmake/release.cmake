# Writes the release folder: both savers, each named glyphrain.scr as Windows installs it, in a
# folder for its architecture (x86/ for 32-bit Windows, x64/ for 64-bit Windows), the installer
# that carries both, a zip of all three with the README and the licence, and the SHA-256 sums of
# the four files (sha256sum -c SHA256SUMS checks them).
# Run by the release target: cmake -DSCR= -DSCR64= -DINSTALLER= -DVERSION= -DSOURCE_DIR= -DDIST= -P ...
file(REMOVE_RECURSE ${DIST})
get_filename_component(installer_name ${INSTALLER} NAME)
set(zip_name glyphrain-${VERSION}-windows.zip)

foreach(folder ${DIST} ${DIST}/stage)
  file(COPY ${SCR} DESTINATION ${folder}/x86)
  file(COPY ${SCR64} DESTINATION ${folder}/x64)
  file(COPY ${INSTALLER} DESTINATION ${folder})
endforeach()
file(COPY ${SOURCE_DIR}/README.md ${SOURCE_DIR}/LICENSE DESTINATION ${DIST}/stage)
# Windows users open text files with Notepad: give them .txt names.
file(RENAME ${DIST}/stage/README.md ${DIST}/stage/README.txt)
file(RENAME ${DIST}/stage/LICENSE ${DIST}/stage/LICENSE.txt)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${DIST}/${zip_name} --format=zip
          x86/glyphrain.scr x64/glyphrain.scr ${installer_name} README.txt LICENSE.txt
  WORKING_DIRECTORY ${DIST}/stage
  RESULT_VARIABLE zip_result)
if(NOT zip_result EQUAL 0)
  message(FATAL_ERROR "could not write ${zip_name}")
endif()
file(REMOVE_RECURSE ${DIST}/stage)

set(sums "")
foreach(name x86/glyphrain.scr x64/glyphrain.scr ${installer_name} ${zip_name})
  file(SHA256 ${DIST}/${name} hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE ${DIST}/SHA256SUMS "${sums}")
message(STATUS "Release in ${DIST}: x86/glyphrain.scr, x64/glyphrain.scr, ${installer_name}, "
               "${zip_name}, SHA256SUMS")
