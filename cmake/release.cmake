# Writes the release folder: both savers, each named glyphrain.scr as Windows installs it, in a
# folder for its architecture (x86/ for 32-bit Windows, x64/ for 64-bit Windows), the installer
# that carries both, a zip of all three with the README and the licence, and the SHA-256 sums of
# the four files (sha256sum -c SHA256SUMS checks them). Every file is the same for builds of one
# commit: the zip's entries carry the commit's time, in a fixed order, with fixed permissions and
# nothing of the build machine's (owners, time zone, extra attributes).
# Run by the release target:
#   cmake -DSCR= -DSCR64= -DINSTALLER= -DVERSION= -DSOURCE_DIR= -DDIST= -DPANDOC= -DZIP= -P ...
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
glyphrain_source_date_epoch(epoch ${SOURCE_DIR})
file(REMOVE_RECURSE ${DIST})
get_filename_component(installer_name ${INSTALLER} NAME)
set(zip_name glyphrain-${VERSION}-windows.zip)
set(mode FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

foreach(folder ${DIST} ${DIST}/stage)
  file(COPY ${SCR} DESTINATION ${folder}/x86 ${mode})
  file(COPY ${SCR64} DESTINATION ${folder}/x64 ${mode})
  file(COPY ${INSTALLER} DESTINATION ${folder} ${mode})
endforeach()

# Windows users open text files with Notepad: .txt names, plain text, Windows' line ends (the
# Notepad of Windows before 10 1809 shows Unix ones as one line), and a byte-order mark, by
# which it knows UTF-8.
string(ASCII 239 187 191 bom)
execute_process(
  COMMAND ${PANDOC} --from=markdown-smart --to=plain --columns=78 --eol=lf
          --lua-filter=${SOURCE_DIR}/packaging/readme_text.lua ${SOURCE_DIR}/README.md
  OUTPUT_VARIABLE readme RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pandoc could not write README.txt")
endif()
file(READ ${SOURCE_DIR}/LICENSE licence)
foreach(text readme licence)
  string(REPLACE "\r\n" "\n" ${text} "${${text}}")
  string(REPLACE "\n" "\r\n" ${text} "${${text}}")
endforeach()
file(WRITE ${DIST}/stage/README.txt "${bom}${readme}")
file(WRITE ${DIST}/stage/LICENSE.txt "${licence}")

set(entries x86/glyphrain.scr x64/glyphrain.scr ${installer_name} README.txt LICENSE.txt)
set(staged ${entries})
list(TRANSFORM staged PREPEND ${DIST}/stage/)
file(CHMOD ${staged} ${mode})
glyphrain_stamp_files(${epoch} ${staged})
# zip keeps local times: the time zone is set, so every machine writes the same ones. -X leaves
# out owners and extended times, -D the folders' own entries.
set(ENV{TZ} UTC)
execute_process(
  COMMAND ${ZIP} -q -X -D -9 ${DIST}/${zip_name} ${entries}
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
