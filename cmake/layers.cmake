# A layer is the static library of one folder's sources (main.cpp and the
# files named after EXCLUDE left out, or only the files named after SOURCES),
# linked to the layers it stands on.
#
# The build checks what each layer may include and link:
# - a lower layer (console, board, chart, events, record_index and the
#   programs) only its own folder, the folders of the layers it depends on
#   and the C++ standard library, and no library of platform/, outlets/ or runner/ nor any other
#   but one: nlohmann's JSON, header-only and vetted, which reads the events
#   file's lines (cmake/check_includes.cmake lets its header through);
# - a layer of platform/ (what the programs run on) or outlets/ (what
#   listens to them) also system headers, but never the other of the two
#   nor the runner, so that listeners and platform stay apart;
# - the runner, which composes them all, anything.
# A program's main.cpp, which builds the runner around the program, is exempt.
function(model627_layer name)
  cmake_parse_arguments(LAYER "" "" "DEPENDS;PRIVATE_DEPENDS;EXCLUDE;SOURCES" ${ARGN})
  if(LAYER_SOURCES)
    list(TRANSFORM LAYER_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    foreach(excluded IN LISTS LAYER_EXCLUDE)
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${LAYER_DEPENDS} PRIVATE ${LAYER_PRIVATE_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${LAYER_DEPENDS})
  endif()
  model627_guard_lower_layer(${name} "${LAYER_DEPENDS};${LAYER_PRIVATE_DEPENDS}")
endfunction()

# The project folder a layer's sources sit in, relative to the project root.
function(model627_layer_folder target result)
  get_target_property(folder ${target} SOURCE_DIR)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
  set(${result} ${folder} PARENT_SCOPE)
endfunction()

# The kind of layer a project folder holds: "runner", "platform", "outlets"
# or "lower".
function(model627_folder_kind folder result)
  if(folder MATCHES "^(runner|platform|outlets)(/|$)")
    set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${result} lower PARENT_SCOPE)
  endif()
endfunction()

function(model627_guard_lower_layer name depends)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  model627_folder_kind(${folder} kind)
  if(kind STREQUAL "runner")
    return()
  endif()
  # Includes are checked by their first folder: a platform part may include
  # any other platform part it links.
  string(REGEX MATCH "^[^/]+" allowed ${folder})
  list(REMOVE_ITEM depends "")
  foreach(dependency IN LISTS depends)
    if(NOT TARGET ${dependency})
      message(FATAL_ERROR "Layer rule broken in ${name}: ${dependency} is not a layer of this project")
    endif()
    get_target_property(imported ${dependency} IMPORTED)
    if(imported)
      if(kind STREQUAL "lower" AND NOT dependency STREQUAL "nlohmann_json::nlohmann_json")
        message(FATAL_ERROR "Layer rule broken in ${name}: lower layers link only console, board and program "
                            "layers, never ${dependency}")
      endif()
      continue()
    endif()
    model627_layer_folder(${dependency} dependency_folder)
    model627_folder_kind(${dependency_folder} dependency_kind)
    if(NOT dependency_kind STREQUAL "lower" AND NOT dependency_kind STREQUAL kind)
      message(FATAL_ERROR "Layer rule broken in ${name}: a ${kind} layer never links ${dependency} "
                          "(${dependency_kind}); only the runner composes platform and outlets")
    endif()
    string(REGEX MATCH "^[^/]+" dependency_top ${dependency_folder})
    list(APPEND allowed ${dependency_top})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set(system_headers OFF)
  if(NOT kind STREQUAL "lower")
    set(system_headers ON)
  endif()
  file(GLOB checked CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER checked EXCLUDE REGEX "/main\\.cpp$")
  list(JOIN allowed "|" allowed_text)
  list(JOIN checked "|" checked_text)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.includes-checked)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${CMAKE_COMMAND} -DLAYER=${name} -DALLOWED=${allowed_text} -DFILES=${checked_text}
                             -DSYSTEM_HEADERS=${system_headers} -DSTAMP=${stamp}
                             -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
                     DEPENDS ${checked} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
                     COMMENT "Checking the includes of ${name}"
                     VERBATIM)
  add_custom_target(${name}_includes DEPENDS ${stamp})
  add_dependencies(${name} ${name}_includes)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "STATIC_LIBRARY" AND kind STREQUAL "lower")
    set_property(GLOBAL APPEND PROPERTY MODEL627_LOWER_LAYERS ${name})
  endif()
endfunction()

# Links every lower layer whole into one program without any host library:
# a reference from console, board or program code to a host symbol leaves
# it undefined, and the build fails.
function(model627_link_lower_layers_alone)
  get_property(layers GLOBAL PROPERTY MODEL627_LOWER_LAYERS)
  add_executable(lower_layers_alone ${PROJECT_SOURCE_DIR}/cmake/lower_layers_alone.cpp)
  list(TRANSFORM layers REPLACE "(.+)" "$<TARGET_FILE:\\1>" OUTPUT_VARIABLE archives)
  target_link_libraries(lower_layers_alone PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive)
  add_dependencies(lower_layers_alone ${layers})
endfunction()
