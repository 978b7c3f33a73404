# corvik_add_components(DIRS dir... [PENDING dir...])
#
# Adds each component folder in the order given. A folder the build lists must be there, with a
# CMakeLists.txt and something to build beside it: a misspelt or emptied folder stops the
# configure step with a message naming it, instead of quietly leaving the component out.
#
# PENDING names folders that are listed before they are in the tree (components still being
# written on other branches). Such a folder is skipped while it is missing or has no
# CMakeLists.txt yet, and checked like any other once it has one; a pending name that is not
# also listed is an error, so the two lists cannot drift apart.
function(corvik_add_components)
  cmake_parse_arguments(C "" "" "DIRS;PENDING" ${ARGN})
  foreach(dir IN LISTS C_PENDING)
    if(NOT dir IN_LIST C_DIRS)
      message(FATAL_ERROR "Component folder '${dir}' is marked as pending but not listed for the build.")
    endif()
  endforeach()
  foreach(dir IN LISTS C_DIRS)
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    if(NOT EXISTS ${path}/CMakeLists.txt)
      if(dir IN_LIST C_PENDING)
        message(STATUS "Component folder '${dir}' is not in this tree yet; skipped.")
        continue()
      endif()
      if(NOT IS_DIRECTORY ${path})
        message(FATAL_ERROR "Component folder '${dir}' is listed for the build but does not exist "
                            "(${path}). Correct the name in the list or add the folder.")
      endif()
      message(FATAL_ERROR "Component folder '${dir}' has no CMakeLists.txt (${path}).")
    endif()
    file(GLOB_RECURSE contents LIST_DIRECTORIES false RELATIVE ${path} ${path}/*)
    list(REMOVE_ITEM contents CMakeLists.txt)
    if(NOT contents)
      message(FATAL_ERROR "Component folder '${dir}' holds only its CMakeLists.txt: nothing to build.")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# corvik_check_core_includes(ROOT dir CORES dir... ALLOW entry...)
#
# Checks what the widget-free cores include by name ("folder/header.h"): only what ALLOW holds,
# a folder (every header below it) or one header. A core never includes a widget, and of the
# toolkit only the headers without Qt that are listed; a name without a folder is the core's own.
# Stops with a message naming each file and header that breaks the rule.
function(corvik_check_core_includes)
  cmake_parse_arguments(C "" "ROOT" "CORES;ALLOW" ${ARGN})
  set(broken "")
  foreach(core IN LISTS C_CORES)
    file(GLOB_RECURSE sources RELATIVE ${C_ROOT} ${C_ROOT}/${core}/*.h ${C_ROOT}/${core}/*.cpp)
    foreach(source IN LISTS sources)
      file(STRINGS ${C_ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
        if(NOT header MATCHES "/")
          continue()
        endif()
        set(allowed FALSE)
        foreach(entry IN LISTS C_ALLOW)
          string(FIND "${header}" "${entry}/" at)
          if(header STREQUAL entry OR at EQUAL 0)
            set(allowed TRUE)
            break()
          endif()
        endforeach()
        if(NOT allowed)
          string(APPEND broken "\n  ${source} includes ${header}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(broken)
    message(FATAL_ERROR "A widget-free core includes what is not a core's to include (a widget, or a "
                        "toolkit header the list does not name):${broken}")
  endif()
endfunction()

# corvik_core_include_rule(CORES dir... ALLOW entry...)
#
# Lets the build run corvik_check_core_includes whenever a core's file changes (or one is added),
# so that a build with a core that includes a widget fails rather than only a fresh configure.
function(corvik_core_include_rule)
  cmake_parse_arguments(C "" "" "CORES;ALLOW" ${ARGN})
  set(sources "")
  foreach(core IN LISTS C_CORES)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${core}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/${core}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/core_include_rule.cmake)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/core_include_rule.stamp)
  file(WRITE ${script}
    "include(\"${CMAKE_CURRENT_FUNCTION_LIST_FILE}\")\n"
    "corvik_check_core_includes(ROOT \"${CMAKE_CURRENT_SOURCE_DIR}\" CORES ${C_CORES} ALLOW ${C_ALLOW})\n"
    "file(TOUCH \"${stamp}\")\n")
  add_custom_command(OUTPUT ${stamp} COMMAND ${CMAKE_COMMAND} -P ${script}
                     DEPENDS ${sources} ${script} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
                     COMMENT "Checking what the widget-free cores include" VERBATIM)
  add_custom_target(core_include_rule ALL DEPENDS ${stamp})
endfunction()
