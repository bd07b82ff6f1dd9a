# Fails when a file of a layer includes what that layer must not see. Run by
# the build as
#   cmake -DLAYER=name -DALLOWED=a|b -DFILES=f1|f2 [-DSYSTEM_HEADERS=ON] -DSTAMP=file -P check_includes.cmake
# ALLOWED names the project folders the layer may include from. Without
# SYSTEM_HEADERS, angle-bracket includes must be headers of the C++ standard
# library, which have neither a ".h" nor a "/" in their names, so SDL,
# ncurses, X11 and POSIX headers fail; but for the one vetted library that
# lower layers may use, nlohmann's JSON (header-only, Debian's). The platform
# and the outlets, which speak to the system, may include any.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" allowed "${ALLOWED}")
string(REPLACE "|" ";" files "${FILES}")
set(violations "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "<([^>]+)>")
      set(header ${CMAKE_MATCH_1})
      if(NOT SYSTEM_HEADERS AND header MATCHES "[./]" AND NOT header STREQUAL "nlohmann/json.hpp")
        string(APPEND violations "\n  ${file}: <${header}> is a platform header")
      endif()
    elseif(line MATCHES "\"(([^/\"]+)/[^\"]*)\"")
      if(NOT CMAKE_MATCH_2 IN_LIST allowed)
        string(APPEND violations "\n  ${file}: \"${CMAKE_MATCH_1}\" is neither ${LAYER} nor a layer below it")
      endif()
    elseif(line MATCHES "\"([^\"]+)\"")
      string(APPEND violations "\n  ${file}: \"${CMAKE_MATCH_1}\" must be named from the project root")
    endif()
  endforeach()
endforeach()
if(violations AND SYSTEM_HEADERS)
  message(FATAL_ERROR "Layer rule broken in ${LAYER}: it may include only its own part of the project and "
                      "the layers it stands on (${allowed}), never the runner, nor the platform from a "
                      "listener or a listener from the platform.${violations}")
elseif(violations)
  message(FATAL_ERROR "Layer rule broken in ${LAYER}: console, board and program code may include only "
                      "its own layer, the layers below it (${allowed}) and the C++ standard library; "
                      "never the platform, the listeners, the runner or a system header (SDL, ncurses, "
                      "X11, POSIX).${violations}")
endif()
file(TOUCH "${STAMP}")
