# The time every shipped file carries: the commit's (SOURCE_DATE_EPOCH, as reproducible builds
# name it), so that builds of one commit are the same in any folder and on any day. Read when
# the files are made, not when the build is configured, so a new commit needs no new configure.
# Without git (a tree unpacked from an archive), SOURCE_DATE_EPOCH from the environment, else a
# fixed time.
set(GLYPHRAIN_FALLBACK_SOURCE_DATE_EPOCH 1798848000)  # 2027-01-02, 00:00 UTC

# glyphrain_source_date_epoch(<variable> <source folder>)
function(glyphrain_source_date_epoch variable source_dir)
  find_program(GLYPHRAIN_GIT git)
  set(epoch "")
  if(GLYPHRAIN_GIT AND EXISTS "${source_dir}/.git")
    execute_process(COMMAND "${GLYPHRAIN_GIT}" -C "${source_dir}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE result ERROR_QUIET)
    if(NOT result EQUAL 0)
      set(epoch "")
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    set(epoch ${GLYPHRAIN_FALLBACK_SOURCE_DATE_EPOCH})
  endif()
  set(${variable} ${epoch} PARENT_SCOPE)
endfunction()

# glyphrain_stamp_files(<epoch> <file>...): gives the files the time, as archives record it.
function(glyphrain_stamp_files epoch)
  find_program(GLYPHRAIN_TOUCH touch REQUIRED)
  execute_process(COMMAND "${GLYPHRAIN_TOUCH}" -h -d "@${epoch}" ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not set the time of ${ARGN}")
  endif()
endfunction()

# cmake -DSOURCE_DIR= -DOUTPUT= -P source_date.cmake: writes the time to OUTPUT when it is not
# there already, so that what carries it is made again after a new commit, and only then.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED OUTPUT)
  glyphrain_source_date_epoch(epoch ${SOURCE_DIR})
  set(old "")
  if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
  endif()
  if(NOT old STREQUAL "${epoch}\n")
    file(WRITE ${OUTPUT} "${epoch}\n")
  endif()
endif()
