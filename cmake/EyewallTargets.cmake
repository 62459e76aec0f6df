# One library per subsystem folder.  Sources and headers sit in the folder itself and are
# included as "<folder>/name.hpp" from the project root; tests are <folder>/tests/*.cpp,
# benchmarks <folder>/bench/*.cpp and thin program mains <folder>/programs/<name>.cpp.
#
#   eyewall_library(<target> DEPS <targets...>)
function(eyewall_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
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
    add_executable(${_name} ${_p})
    target_link_libraries(${_name} PRIVATE ${target})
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
      gtest_discover_tests(${target}_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
        PROPERTIES ENVIRONMENT "EYEWALL_BINARY_DIR=${PROJECT_BINARY_DIR}")
    endif()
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
