# The include-rule check on benchmarks, tried on a small tree of its own (run by CTest as
# include_rules.planted_bench):
#   cmake -DCHECKER=<check_include_rules.cmake> -DWORK_DIR=<scratch folder> -P <this file>
# The tree has a foundation, two programs' libraries (first_pass/xyz, solvers/xyz) and the
# solver package.  A benchmark of solvers/xyz that includes its own library, the foundation
# and the solver package passes; the same tree with a benchmark that includes the first
# pass's library fails, naming the file and the header.
if(NOT CHECKER OR NOT WORK_DIR)
  message(FATAL_ERROR "check_include_rules_bench_test: CHECKER and WORK_DIR must be set")
endif()

function(plant_tree root bench_text)
  file(REMOVE_RECURSE ${root})
  foreach(lib foundation first_pass/xyz solvers/xyz solvers/variational)
    file(WRITE ${root}/${lib}/CMakeLists.txt "# ${lib}\n")
  endforeach()
  file(WRITE ${root}/foundation/program.hpp "#pragma once\n")
  file(WRITE ${root}/first_pass/xyz/xyz_gridder.hpp "#pragma once\n#include \"foundation/program.hpp\"\n")
  file(WRITE ${root}/solvers/variational/solve_driver.hpp "#pragma once\n")
  file(WRITE ${root}/solvers/xyz/xyz_solver.hpp
       "#pragma once\n#include \"foundation/program.hpp\"\n#include \"solvers/variational/solve_driver.hpp\"\n")
  file(WRITE ${root}/solvers/xyz/bench/solver_bench.cpp "${bench_text}")
endfunction()

function(run_checker root result_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${CHECKER}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

set(own "#include \"foundation/program.hpp\"\n#include \"solvers/variational/solve_driver.hpp\"\n#include \"solvers/xyz/xyz_solver.hpp\"\n")

plant_tree(${WORK_DIR}/kept "${own}")
run_checker(${WORK_DIR}/kept result out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a benchmark of its own library was refused:\n${out}")
endif()

plant_tree(${WORK_DIR}/planted "${own}#include \"first_pass/xyz/xyz_gridder.hpp\"\n")
run_checker(${WORK_DIR}/planted result out)
if(result EQUAL 0)
  message(FATAL_ERROR "a benchmark that includes another program's library passed:\n${out}")
endif()
if(NOT out MATCHES "solvers/xyz/bench/solver_bench.cpp includes first_pass/xyz/xyz_gridder.hpp")
  message(FATAL_ERROR "the refusal does not name the planted benchmark and its header:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "a planted benchmark that includes another program's library is refused")
