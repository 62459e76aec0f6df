# One library per subsystem folder.  Sources and headers sit in the folder itself and are
# included as "<folder>/name.hpp" from the project root; tests are <folder>/tests/*.cpp,
# benchmarks <folder>/bench/*.cpp, libFuzzer targets <folder>/fuzz/*.cpp (EYEWALL_FUZZ) and
# thin program mains <folder>/programs/<name>.cpp.
#
#   eyewall_library(<target> DEPS <targets...>)
function(eyewall_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;TEST_LABELS;FUZZ_DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_src)
    add_library(${target} STATIC ${_src})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose code is still to come: headers only.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()

  file(GLOB _programs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/programs/*.cpp)
  foreach(_p ${_programs})
    get_filename_component(_name ${_p} NAME_WE)
    # A program named like its library (leg_solver in solvers/leg): the executable's target
    # is <name>_program, the built program keeps its name.
    set(_exe ${_name})
    if(_name STREQUAL target)
      set(_exe ${_name}_program)
    endif()
    add_executable(${_exe} ${_p})
    set_target_properties(${_exe} PROPERTIES OUTPUT_NAME ${_name})
    target_link_libraries(${_exe} PRIVATE ${target})
  endforeach()

  if(EYEWALL_TESTS)
    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(_tests)
      add_executable(${target}_tests ${_tests})
      target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${target}_tests PRIVATE
        EYEWALL_SHARED_DIR="${EYEWALL_SHARED_DIR}"
        EYEWALL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        EYEWALL_BINARY_DIR="${PROJECT_BINARY_DIR}")
      # TEST_LABELS: CTest labels of every test of the folder (slow: tests that build whole
      # flights).
      set(_labels)
      if(ARG_TEST_LABELS)
        set(_labels LABELS "${ARG_TEST_LABELS}")
      endif()
      gtest_discover_tests(${target}_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
        PROPERTIES ${_labels} ENVIRONMENT "EYEWALL_BINARY_DIR=${PROJECT_BINARY_DIR}")
    endif()
  endif()

  # Fuzz targets: <folder>/fuzz/<name>.cpp becomes the libFuzzer program <name>, linked with
  # the folder's library, the test support and FUZZ_DEPS.
  if(EYEWALL_FUZZ)
    file(GLOB _fuzz CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
    foreach(_f ${_fuzz})
      get_filename_component(_name ${_f} NAME_WE)
      add_executable(${_name} ${_f})
      target_link_libraries(${_name} PRIVATE ${target} test_support ${ARG_FUZZ_DEPS})
      target_link_options(${_name} PRIVATE -fsanitize=fuzzer)
      set_property(GLOBAL APPEND PROPERTY EYEWALL_FUZZ_TARGETS ${_name})
    endforeach()
  endif()

  if(EYEWALL_BENCHMARKS)
    file(GLOB _bench CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
    if(_bench)
      add_executable(${target}_bench ${_bench})
      target_link_libraries(${target}_bench PRIVATE ${target} ${ARG_TEST_DEPS} benchmark::benchmark benchmark::benchmark_main)
      target_compile_definitions(${target}_bench PRIVATE
        EYEWALL_SHARED_DIR="${EYEWALL_SHARED_DIR}")
    endif()
  endif()
endfunction()

# One real run of a program as a process of its own, through CTest (the in-process cases
# of a program are rows of its program table, test_support/program_table.hpp):
#
#   eyewall_program_test(<test name>
#       COMMAND <program target or path> [args...]
#       [SETUP <program target or path> [args...]]  run first in the same directory; must end 0
#       [STATUS <n>]                 exact exit status (default 0)
#       [STDIN <text>]               standard input (default: none)
#       [STDOUT_FILE <path>]         standard output goes there (e.g. /dev/full), unchecked
#       [PASS_REGULAR_EXPRESSION <regex>...]  each must match standard output + error
#       [FAIL_REGULAR_EXPRESSION <regex>...]  none may match
#       [OUTPUTS <file>...]          files that must exist afterwards
#       [ABSENT <file>...]           files that must not
#       [WORKING_DIRECTORY <dir>])   default: <build folder>/program_tests/<test name>,
#                                    emptied before every run
#
# Arguments may not hold semicolons.  Example:
#   eyewall_program_test(survey_flight.sample_flight
#       SETUP make_sample_flight --out . --leg-km 3
#       COMMAND survey_flight
#       PASS_REGULAR_EXPRESSION "written to flight_survey.txt"
#       OUTPUTS flight_survey.txt)
# The items as CMake bracket arguments; with PROGRAM, a first item that names a target
# becomes its built file.
function(_eyewall_bracketed out mode)
  set(text "")
  set(first 1)
  foreach(item IN LISTS ARGN)
    if(first AND mode STREQUAL "PROGRAM" AND TARGET ${item})
      set(item "$<TARGET_FILE:${item}>")
    endif()
    set(first 0)
    string(APPEND text " [==[${item}]==]")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(eyewall_program_test name)
  if(NOT EYEWALL_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "STATUS;STDIN;STDOUT_FILE;WORKING_DIRECTORY"
    "COMMAND;SETUP;PASS_REGULAR_EXPRESSION;FAIL_REGULAR_EXPRESSION;OUTPUTS;ABSENT" ${ARGN})
  if(NOT ARG_COMMAND)
    message(FATAL_ERROR "eyewall_program_test(${name}): COMMAND is required")
  endif()
  if(NOT DEFINED ARG_STATUS)
    set(ARG_STATUS 0)
  endif()
  set(fresh 0)
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/program_tests/${name})
    set(fresh 1)
  endif()
  _eyewall_bracketed(command PROGRAM ${ARG_COMMAND})
  _eyewall_bracketed(setup PROGRAM ${ARG_SETUP})
  _eyewall_bracketed(pass "" ${ARG_PASS_REGULAR_EXPRESSION})
  _eyewall_bracketed(fail "" ${ARG_FAIL_REGULAR_EXPRESSION})
  _eyewall_bracketed(outputs "" ${ARG_OUTPUTS})
  _eyewall_bracketed(absent "" ${ARG_ABSENT})
  list(FIND ARGN STDIN stdin_at)
  set(have_stdin 0)
  if(stdin_at GREATER -1)
    set(have_stdin 1)
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/program_tests/${name}.cmake)
  file(GENERATE OUTPUT ${script} CONTENT
"set(WORKDIR [==[${ARG_WORKING_DIRECTORY}]==])
set(FRESH ${fresh})
set(COMMAND${command})
set(SETUP${setup})
set(STATUS [==[${ARG_STATUS}]==])
set(HAVE_STDIN ${have_stdin})
set(STDIN [==[${ARG_STDIN}]==])
set(STDOUT_FILE [==[${ARG_STDOUT_FILE}]==])
set(PASS${pass})
set(FAIL${fail})
set(OUTPUTS${outputs})
set(ABSENT${absent})
include([==[${PROJECT_SOURCE_DIR}/cmake/RunProgramTest.cmake]==])
")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -P ${script})
endfunction()
