# Builds the installer from copies of both savers that carry the commit's time, the time
# makensis records for each file it packs. Run by the installer target:
# cmake -DMAKENSIS= -DSOURCE_DIR= -DVERSION= -DVERSION_MAJOR= -DVERSION_MINOR= -DSCR= -DSCR64=
#       -DSTAGE= -DOUT_FILE= -P installer.cmake
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
glyphrain_source_date_epoch(epoch ${SOURCE_DIR})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/x86 ${STAGE}/x64)
file(COPY_FILE ${SCR} ${STAGE}/x86/glyphrain.scr)
file(COPY_FILE ${SCR64} ${STAGE}/x64/glyphrain.scr)
glyphrain_stamp_files(${epoch} ${STAGE}/x86/glyphrain.scr ${STAGE}/x64/glyphrain.scr)
execute_process(
  COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8
          -DVERSION=${VERSION} -DVERSION_MAJOR=${VERSION_MAJOR} -DVERSION_MINOR=${VERSION_MINOR}
          -DSCR_FILE=${STAGE}/x86/glyphrain.scr -DSCR64_FILE=${STAGE}/x64/glyphrain.scr
          -DICON_FILE=${SOURCE_DIR}/resources/glyphrain.ico -DOUT_FILE=${OUT_FILE}
          ${SOURCE_DIR}/installer/glyphrain.nsi
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT_FILE})
  message(FATAL_ERROR "makensis could not build ${OUT_FILE}")
endif()
