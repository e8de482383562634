# The catalogues (po/<lang>.po) compiled for the Linux programs, into locale/ beside them in the
# build tree, where they look first; the desktop entries with their translated names; and the
# template of every text, po/glyphrain.pot (the glyphrain_pot target writes it anew).
find_program(MSGFMT msgfmt REQUIRED)
find_program(XGETTEXT xgettext REQUIRED)
file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS GLYPHRAIN_LANGUAGES REGEX "^[^#]")
set(GLYPHRAIN_CATALOGUES)
list(TRANSFORM GLYPHRAIN_LANGUAGES PREPEND ${PROJECT_SOURCE_DIR}/po/ OUTPUT_VARIABLE GLYPHRAIN_PO_FILES)
list(TRANSFORM GLYPHRAIN_PO_FILES APPEND .po)
foreach(language ${GLYPHRAIN_LANGUAGES})
  set(catalogue ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/glyphrain.mo)
  add_custom_command(
    OUTPUT ${catalogue}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES
    COMMAND ${MSGFMT} --check-format --check-domain -o ${catalogue} ${PROJECT_SOURCE_DIR}/po/${language}.po
    DEPENDS ${PROJECT_SOURCE_DIR}/po/${language}.po
    COMMENT "Compiling the ${language} catalogue"
    VERBATIM)
  list(APPEND GLYPHRAIN_CATALOGUES ${catalogue})
endforeach()

# Name[xx]=, Comment[xx]= and Keywords[xx]= from the catalogues; the paths are filled in at
# install time.
set(GLYPHRAIN_DESKTOP_ENTRIES)
foreach(entry glyphrain glyphrain-settings glyphrain-idle)
  set(translated ${CMAKE_BINARY_DIR}/data/${entry}.desktop.in)
  add_custom_command(
    OUTPUT ${translated}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data
    COMMAND ${MSGFMT} --desktop -d ${PROJECT_SOURCE_DIR}/po
            --template ${PROJECT_SOURCE_DIR}/data/${entry}.desktop.in -o ${translated}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/${entry}.desktop.in ${PROJECT_SOURCE_DIR}/po/LINGUAS
            ${GLYPHRAIN_LANGUAGES_PO}
    COMMENT "Translating ${entry}.desktop"
    VERBATIM)
  list(APPEND GLYPHRAIN_DESKTOP_ENTRIES ${translated})
endforeach()
add_custom_target(glyphrain_catalogues ALL DEPENDS ${GLYPHRAIN_CATALOGUES}
                  ${GLYPHRAIN_DESKTOP_ENTRIES})

add_custom_target(glyphrain_pot
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/update_pot.py
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Writing po/glyphrain.pot"
  VERBATIM)
