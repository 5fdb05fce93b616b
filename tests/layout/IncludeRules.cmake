# The include rules of the source tree, run as a test (cmake -P):
#   platform includes only platform, and only platform/sdl includes
#   platform/sdl (the SDL2 backends register themselves);
#   core includes only core and platform;
#   shared (the frame channel both deliverables use) includes only shared and
#   platform; capfilter (the capture plug-in) only capfilter, shared and
#   platform; main.cpp, at the top of src/, may include anything;
#   the ten game folders stand on floors, KV_GAME_FLOORS from the bottom:
#   a game folder includes only its own floor and the floors below it (and
#   shared, core and platform); what a lower floor needs from a higher one goes
#   through a narrow interface declared below and implemented above;
#   a folder of src/ that stands on no floor fails the test;
#   SDL2 headers appear only in platform/sdl.
# Both include forms are read: the build puts src/ on the include path, so
# <ui/X.h> reaches a project header as surely as "ui/X.h" does.
# Every include that breaks a rule is printed with its file and line, and the
# test fails.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "run with -DSOURCE_DIR=<the project root>")
endif()

# The game floors, from the bottom. scripts/include-floors.py reads this
# line to count the include lines that run upward.
set(KV_GAME_FLOORS text gfx world sim transport mapview sound ui save app)

# The includes between game folders that still reach up, one "file|include"
# a line in UpwardIncludesLeft.txt beside this script (or the file given as
# LEFT_LIST). An entry that no longer matches an include fails the test, so
# the list only shrinks.
if(NOT DEFINED LEFT_LIST)
  set(LEFT_LIST ${CMAKE_CURRENT_LIST_DIR}/UpwardIncludesLeft.txt)
endif()
file(STRINGS ${LEFT_LIST} KV_UPWARD_INCLUDES_LEFT REGEX "^[^#].*[|]")
set(left_seen "")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.inc)

# The folders of src/ and of the rules: an include whose first component
# names one of them is a project include, whatever its brackets.
file(GLOB top_entries RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*)
set(src_folders "")
foreach(entry ${top_entries})
  if(IS_DIRECTORY ${SOURCE_DIR}/src/${entry})
    list(APPEND src_folders "${entry}")
  endif()
endforeach()
set(KV_OFF_FLOOR_FOLDERS platform core shared capfilter)
list(APPEND src_folders ${KV_GAME_FLOORS} ${KV_OFF_FLOOR_FOLDERS})

set(broken 0)
foreach(rel ${sources})
  if(rel MATCHES "/")
    string(REGEX MATCH "^[^/]+" floor "${rel}")
  else()
    set(floor "")
  endif()
  list(FIND KV_GAME_FLOORS "${floor}" floor_index)
  list(FIND KV_OFF_FLOOR_FOLDERS "${floor}" off_floor_index)
  if(floor AND floor_index EQUAL -1 AND off_floor_index EQUAL -1)
    message("src/${rel}: ${floor} is a folder on no floor; give it its place in the include rules")
    math(EXPR broken "${broken} + 1")
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${rel} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" target "${line}")
    string(REGEX MATCH "^[^/]+" to "${target}")
    set(project_include FALSE)
    if(line MATCHES "\"" OR (target MATCHES "/" AND to IN_LIST src_folders))
      set(project_include TRUE)
    endif()
    set(why "")
    if(target MATCHES "^SDL2?/" OR target MATCHES "^SDL[_a-z]*\\.h$")
      if(NOT rel MATCHES "^platform/sdl/")
        set(why "SDL2 outside platform/sdl")
      endif()
    elseif(project_include AND floor STREQUAL "")
      # main.cpp stands above every floor.
    elseif(project_include)
      if(target MATCHES "^platform/sdl/" AND NOT rel MATCHES "^platform/sdl/" AND floor STREQUAL "platform")
        set(why "platform includes its SDL backend")
      elseif(floor STREQUAL "platform" AND NOT to STREQUAL "platform")
        set(why "platform includes the game")
      elseif(floor STREQUAL "core" AND NOT to STREQUAL "platform" AND NOT to STREQUAL "core")
        set(why "core includes the game")
      elseif(floor STREQUAL "shared" AND NOT to STREQUAL "platform" AND NOT to STREQUAL "shared")
        set(why "shared includes ${to}; it stands on platform alone")
      elseif(floor STREQUAL "capfilter" AND NOT to MATCHES "^(platform|shared|capfilter)$")
        set(why "the capture plug-in includes ${to}; it stands on platform and shared alone")
      elseif(to STREQUAL "capfilter" AND NOT floor STREQUAL "capfilter")
        set(why "${floor} includes the capture plug-in")
      else()
        list(FIND KV_GAME_FLOORS "${floor}" from_floor)
        list(FIND KV_GAME_FLOORS "${to}" to_floor)
        if(from_floor GREATER -1 AND to_floor GREATER from_floor)
          if("${rel}|${target}" IN_LIST KV_UPWARD_INCLUDES_LEFT)
            list(APPEND left_seen "${rel}|${target}")
          else()
            set(why "${floor} includes ${to}, a higher floor")
          endif()
        endif()
      endif()
    endif()
    if(why)
      message("src/${rel}: ${why}: ${line}")
      math(EXPR broken "${broken} + 1")
    endif()
  endforeach()
endforeach()

foreach(entry ${KV_UPWARD_INCLUDES_LEFT})
  if(NOT entry IN_LIST left_seen)
    message("${entry}: no longer included; take it off the list of upward includes left")
    math(EXPR broken "${broken} + 1")
  endif()
endforeach()

if(broken GREATER 0)
  message(FATAL_ERROR "${broken} include(s) go a forbidden way")
endif()
message(STATUS "include rules kept")
