# glyphrain-wayland, the native Wayland front end: the core drawn into shared-memory buffers on
# layer-shell or xdg-shell surfaces, with the Linux backend's settings file, text canvas and
# options.
pkg_check_modules(GLYPHRAIN_WAYLAND REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

# Client code generated from a protocol's description, listed in a variable.
function(glyphrain_wayland_protocol protocol sources)
  get_filename_component(name ${protocol} NAME_WE)
  set(header ${GLYPHRAIN_WAYLAND_GENERATED}/${name}-client-protocol.h)
  set(code ${GLYPHRAIN_WAYLAND_GENERATED}/${name}-protocol.c)
  add_custom_command(
    OUTPUT ${header} ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GLYPHRAIN_WAYLAND_GENERATED}
    COMMAND ${WAYLAND_SCANNER} client-header ${protocol} ${header}
    COMMAND ${WAYLAND_SCANNER} private-code ${protocol} ${code}
    DEPENDS ${protocol}
    COMMENT "Generating the ${name} client code")
  set(${sources} ${${sources}} ${header} ${code} PARENT_SCOPE)
endfunction()

# Client code for the two shells, the outputs' places in the layout and the pointer's own
# movements.
set(GLYPHRAIN_WAYLAND_GENERATED ${CMAKE_BINARY_DIR}/generated/wayland)
set(GLYPHRAIN_WAYLAND_PROTOCOL_SOURCES)
foreach(protocol
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/wayland/protocols/wlr-layer-shell-unstable-v1.xml
    ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
    ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml
    ${WAYLAND_PROTOCOLS_DIR}/unstable/relative-pointer/relative-pointer-unstable-v1.xml)
  glyphrain_wayland_protocol(${protocol} GLYPHRAIN_WAYLAND_PROTOCOL_SOURCES)
endforeach()

# glyphrain-wayland: the core, the common part, the Wayland front end and no dialog; no X11.
add_executable(glyphrain-wayland
  platform/wayland/wayland_client.cpp
  platform/wayland/wayland_coordinator.cpp
  platform/wayland/wayland_input.cpp
  platform/wayland/wayland_main.cpp
  platform/wayland/wayland_sheet.cpp
  platform/wayland/wayland_window.cpp
  ${GLYPHRAIN_WAYLAND_PROTOCOL_SOURCES}
)
target_include_directories(glyphrain-wayland PRIVATE ${GLYPHRAIN_WAYLAND_GENERATED})
target_link_libraries(glyphrain-wayland PRIVATE glyphrain_linux_common glyphrain_no_dialog
                                                glyphrain_core PkgConfig::GLYPHRAIN_WAYLAND)
target_link_options(glyphrain-wayland PRIVATE -Wl,--as-needed)

# The Wayland tests' pointer: a virtual pointer device driven from standard input.
glyphrain_wayland_protocol(
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/linux/protocols/wlr-virtual-pointer-unstable-v1.xml
  GLYPHRAIN_POINTER_PROTOCOL_SOURCES)
add_executable(wayland_pointer tests/linux/wayland_pointer.cpp ${GLYPHRAIN_POINTER_PROTOCOL_SOURCES})
target_include_directories(wayland_pointer PRIVATE ${GLYPHRAIN_WAYLAND_GENERATED})
target_link_libraries(wayland_pointer PRIVATE PkgConfig::GLYPHRAIN_WAYLAND)
