# The include rules of the source tree, run as a test (cmake -P):
#   platform includes only platform;
#   core includes only core and platform;
#   SDL2 headers appear only in platform/sdl.
# Every include that breaks a rule is printed with its file and line, and the
# test fails.
if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "run with -DSOURCE_DIR=<the project root>")
endif()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.inc)

set(broken 0)
foreach(rel ${sources})
  string(REGEX MATCH "^[^/]+" floor "${rel}")
  file(STRINGS ${SOURCE_DIR}/src/${rel} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" target "${line}")
    set(why "")
    if(target MATCHES "^SDL2?/" OR target MATCHES "^SDL[_a-z]*\\.h$")
      if(NOT rel MATCHES "^platform/sdl/")
        set(why "SDL2 outside platform/sdl")
      endif()
    elseif(line MATCHES "\"")
      string(REGEX MATCH "^[^/]+" to "${target}")
      if(floor STREQUAL "platform" AND NOT to STREQUAL "platform")
        set(why "platform includes the game")
      elseif(floor STREQUAL "core" AND NOT to STREQUAL "platform" AND NOT to STREQUAL "core")
        set(why "core includes the game")
      endif()
    endif()
    if(why)
      message("src/${rel}: ${why}: ${line}")
      math(EXPR broken "${broken} + 1")
    endif()
  endforeach()
endforeach()

if(broken GREATER 0)
  message(FATAL_ERROR "${broken} include(s) go a forbidden way")
endif()
message(STATUS "include rules kept")
