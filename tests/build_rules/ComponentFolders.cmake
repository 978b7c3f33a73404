# Configures scratch projects that list component folders and checks which ones the rule accepts,
# and builds one whose core includes what it may, then what it may not.
# Run as: cmake -DCOMPONENTS_MODULE=... -DSCRATCH=... -P ComponentFolders.cmake

# Whether a step that ended with `result` and printed `text` went as expected.
function(check_outcome name result text expect_ok expect_text)
  if(expect_ok AND NOT result EQUAL 0)
    message(FATAL_ERROR "${name}: expected to go through, failed:\n${text}")
  elseif(NOT expect_ok AND result EQUAL 0)
    message(FATAL_ERROR "${name}: expected to stop, it went through:\n${text}")
  endif()
  string(FIND "${text}" "${expect_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: expected the message '${expect_text}', got:\n${text}")
  endif()
endfunction()

# Writes a project listing `dirs` (with `pending`), configures it and compares the outcome.
function(try_tree name dirs pending expect_ok expect_text)
  set(root ${SCRATCH}/${name})
  file(WRITE ${root}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\nproject(Scratch NONE)\ninclude(${COMPONENTS_MODULE})\n"
    "corvik_add_components(DIRS ${dirs} PENDING ${pending})\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${root} -B ${root}/build
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  check_outcome(${name} "${result}" "${out}${err}" ${expect_ok} "${expect_text}")
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
foreach(tree good missing empty nolists pending)
  file(WRITE ${SCRATCH}/${tree}/core/CMakeLists.txt "message(STATUS \"core added\")\n")
  file(WRITE ${SCRATCH}/${tree}/core/core.cpp "int core;\n")
endforeach()
file(WRITE ${SCRATCH}/empty/hollow/CMakeLists.txt "message(STATUS \"hollow added\")\n")
file(MAKE_DIRECTORY ${SCRATCH}/nolists/bare)
file(WRITE ${SCRATCH}/nolists/bare/bare.cpp "int bare;\n")
file(MAKE_DIRECTORY ${SCRATCH}/pending/later)

try_tree(good "core" "" TRUE "core added")
try_tree(missing "core;croe" "" FALSE "'croe' is listed for the build but does not exist")
try_tree(empty "core;hollow" "" FALSE "'hollow' holds only its CMakeLists.txt")
try_tree(nolists "core;bare" "" FALSE "'bare' has no CMakeLists.txt")
try_tree(pending "core;later;elsewhere" "later;elsewhere" TRUE "'elsewhere' is not in this tree yet")
try_tree(pending "core" "later" FALSE "'later' is marked as pending but not listed")
file(WRITE ${SCRATCH}/pending/later/CMakeLists.txt "")
try_tree(pending "core;later" "later" FALSE "'later' holds only its CMakeLists.txt")

# What a widget-free core may include: checked by the build, again after a core's file changes.
function(build_rule_tree expect_ok expect_text)
  set(root ${SCRATCH}/includes)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${root}/build RESULT_VARIABLE result
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  check_outcome(includes "${result}" "${out}${err}" ${expect_ok} "${expect_text}")
endfunction()

set(root ${SCRATCH}/includes)
file(WRITE ${root}/CMakeLists.txt
  "cmake_minimum_required(VERSION 3.25)\nproject(Scratch NONE)\ninclude(${COMPONENTS_MODULE})\n"
  "corvik_core_include_rule(CORES screen/core ALLOW platform uikit/msgbox/Kind.h)\n")
set(fine "#include \"Own.h\"\n#include \"platform/Text.h\"\n#include \"uikit/msgbox/Kind.h\"\n#include <vector>\n")
file(WRITE ${root}/screen/core/Model.h "${fine}")
file(WRITE ${root}/screen/core/Model.cpp "${fine}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${root} -B ${root}/build OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "includes: the scratch project did not configure")
endif()
build_rule_tree(TRUE "Checking what the widget-free cores include")
file(APPEND ${root}/screen/core/Model.cpp "#include \"screen/ScreenDlg.h\"\n")
build_rule_tree(FALSE "screen/core/Model.cpp includes screen/ScreenDlg.h")
file(WRITE ${root}/screen/core/Model.cpp "${fine}")
build_rule_tree(TRUE "")
file(WRITE ${root}/screen/core/Added.h "  #  include \"uikit/msgbox/Box.h\"\n")
build_rule_tree(FALSE "screen/core/Added.h includes uikit/msgbox/Box.h")
file(REMOVE ${root}/screen/core/Added.h)
build_rule_tree(TRUE "")
