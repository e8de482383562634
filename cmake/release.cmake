# Writes the release folder: the saver, its installer, a zip of both with the README and the
# licence, and the SHA-256 sums of the three (sha256sum -c SHA256SUMS checks them).
# Run by the release target: cmake -DSCR= -DINSTALLER= -DVERSION= -DSOURCE_DIR= -DDIST= -P ...
file(REMOVE_RECURSE ${DIST})
file(MAKE_DIRECTORY ${DIST}/stage)
get_filename_component(installer_name ${INSTALLER} NAME)
set(zip_name glyphrain-${VERSION}-windows.zip)

file(COPY ${SCR} ${INSTALLER} DESTINATION ${DIST})
file(COPY ${SCR} ${INSTALLER} ${SOURCE_DIR}/README.md ${SOURCE_DIR}/LICENSE
     DESTINATION ${DIST}/stage)
# Windows users open text files with Notepad: give them .txt names.
file(RENAME ${DIST}/stage/README.md ${DIST}/stage/README.txt)
file(RENAME ${DIST}/stage/LICENSE ${DIST}/stage/LICENSE.txt)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${DIST}/${zip_name} --format=zip
          glyphrain.scr ${installer_name} README.txt LICENSE.txt
  WORKING_DIRECTORY ${DIST}/stage
  RESULT_VARIABLE zip_result)
if(NOT zip_result EQUAL 0)
  message(FATAL_ERROR "could not write ${zip_name}")
endif()
file(REMOVE_RECURSE ${DIST}/stage)

set(sums "")
foreach(name glyphrain.scr ${installer_name} ${zip_name})
  file(SHA256 ${DIST}/${name} hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE ${DIST}/SHA256SUMS "${sums}")
message(STATUS "Release in ${DIST}: glyphrain.scr, ${installer_name}, ${zip_name}, SHA256SUMS")
