# The include-rule check, tried on a small tree laid out as the project's (run by CTest as
# include_rules.planted):
#   cmake -DCHECKER=<check_include_rules.cmake> -DWORK_DIR=<scratch folder> -P <this file>
# The tree has every library folder of the project with one header that includes what its
# library may, and the clean tree passes.  Then each row of the table below plants a file
# of its own (or a link) in it: a row that keeps the rules is named in no refusal; a row
# that breaks one is named, with the rule it breaks, by a refusal line of its own; and no
# other refusal is made.  The planted files go in together, so that the check runs twice.
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
if(NOT CHECKER OR NOT WORK_DIR)
  message(FATAL_ERROR "check_include_rules_planted_test: CHECKER and WORK_DIR must be set")
endif()
set(tree ${WORK_DIR}/tree)
file(REMOVE_RECURSE ${WORK_DIR})

# header(<path> <includes...>): a library's header in the tree (its folder a library).
function(header path)
  set(text "#pragma once\n")
  foreach(include IN LISTS ARGN)
    string(APPEND text "#include \"${include}\"\n")
  endforeach()
  file(WRITE ${tree}/${path} "${text}")
  get_filename_component(dir ${tree}/${path} DIRECTORY)
  if(NOT dir MATCHES "/tests$")
    file(WRITE ${dir}/CMakeLists.txt "# library\n")
  endif()
endfunction()

header(foundation/program.hpp)
header(analysis_files/file_names.hpp foundation/program.hpp)
header(analysis_files/storm/storm_grid.hpp analysis_files/file_names.hpp)
header(radar_input/iris_reader.hpp foundation/program.hpp)
header(raster_display/sweep_display.hpp foundation/program.hpp)
header(raster_display/window/raster_window.hpp raster_display/sweep_display.hpp)
header(first_pass/common/gridder.hpp
       analysis_files/file_names.hpp radar_input/iris_reader.hpp raster_display/sweep_display.hpp)
header(first_pass/xyz/xyz_gridder.hpp first_pass/common/gridder.hpp)
header(first_pass/leg/leg_gridder.hpp first_pass/common/gridder.hpp analysis_files/storm/storm_grid.hpp)
header(first_pass/ring/ring_sums.hpp first_pass/common/gridder.hpp analysis_files/storm/storm_grid.hpp)
header(solvers/itpack/ssorcg.hpp foundation/program.hpp)
header(solvers/variational/solve_driver.hpp solvers/itpack/ssorcg.hpp analysis_files/storm/storm_grid.hpp)
header(solvers/xyz/xyz_solver.hpp solvers/variational/solve_driver.hpp)
header(solvers/leg/leg_solver.hpp solvers/variational/solve_driver.hpp)
header(solvers/ring/ring_matrix.hpp solvers/variational/solve_driver.hpp solvers/itpack/ssorcg.hpp)
header(converters/grid_exporter.hpp analysis_files/storm/storm_grid.hpp)
header(fieldpainter/fieldpainter.hpp analysis_files/file_names.hpp radar_input/iris_reader.hpp)
header(grid_viewer/grid_viewer.hpp analysis_files/file_names.hpp)
header(grid_viewer/motif/viewer_window.hpp grid_viewer/grid_viewer.hpp)
header(plot_control/plotctl.hpp foundation/program.hpp)
header(param_editor/write_jobfiles.hpp analysis_files/file_names.hpp raster_display/sweep_display.hpp)
header(stormfix/stormfix.hpp radar_input/iris_reader.hpp raster_display/sweep_display.hpp
       stormfix/legs_map/legs_map.hpp)
header(stormfix/pen_plot/pen_plot.hpp raster_display/sweep_display.hpp)
header(stormfix/legs_map/legs_map.hpp stormfix/pen_plot/pen_plot.hpp)
header(stormfix/disc/stormfix_disc.hpp stormfix/stormfix.hpp radar_input/iris_reader.hpp)
header(tools/superob/superob.hpp analysis_files/file_names.hpp radar_input/iris_reader.hpp)
header(tools/leg_bearing/leg_bearing.hpp analysis_files/file_names.hpp)
header(tools/disc/disc_mender.hpp radar_input/iris_reader.hpp)
header(solvers/itpack/checkpoint.hpp foundation/program.hpp)
header(test_support/test_support.hpp foundation/program.hpp)
header(test_support/sample_flight/sample_flight.hpp test_support/test_support.hpp
       analysis_files/storm/storm_grid.hpp param_editor/write_jobfiles.hpp solvers/itpack/checkpoint.hpp)
header(test_support/sample_flight/diagnostics/score_wind.hpp
       test_support/sample_flight/sample_flight.hpp solvers/xyz/xyz_solver.hpp)
header(first_pass/leg/tests/leg_gridder_test.cpp test_support/test_support.hpp
       first_pass/leg/leg_gridder.hpp)
file(WRITE ${WORK_DIR}/outside/ring_sums.hpp "#pragma once\n")

function(run_checker result_var output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECKER}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

run_checker(result out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the clean tree was refused:\n${out}")
endif()

# row(<file> <text> <expected>): plants <file> with <text> (a text "link <target>" makes
# <file> a symbolic link to <target>) and expects "kept" or a refusal "<file> includes ...
# (<expected>)".
set(expected "")
function(row file text rule)
  if(EXISTS ${tree}/${file} OR IS_SYMLINK ${tree}/${file})
    message(FATAL_ERROR "two rows plant ${file}")
  endif()
  if(text MATCHES "^link (.*)")
    file(CREATE_LINK ${CMAKE_MATCH_1} ${tree}/${file} SYMBOLIC)
  else()
    file(WRITE ${tree}/${file} "${text}\n")
  endif()
  if(NOT rule STREQUAL "kept")
    set(expected ${expected} "${file} (${rule})" PARENT_SCOPE)
  endif()
endfunction()

set(own_pass "the first passes never use one another")
set(programs_below "the programs' folders never use the first passes or the solvers")
set(no_radar "the converters, the grid viewer and the plotter's batch files never use the radar stack")
set(painter_finder "the field plotter and the storm-centre finder never use each other")
set(below_programs "the first passes and the solvers never use a program's folder")

# Includes that keep the rules, in the forms the compiler follows.
row(first_pass/ring/ring_weights.cpp [=[#include "ring_sums.hpp"]=] kept)
row(stormfix/disc/programs/stormfix_disc.cpp [=[#include "../stormfix_disc.hpp"]=] kept)
row(fieldpainter/fieldpainter.cpp [=[#include <vector>
#include "Xm/Xm.h"
#  include "fieldpainter/fieldpainter.hpp"]=] kept)
row(first_pass/leg/ring_alias.hpp "link ../ring/ring_sums.hpp" kept)
# A test keeps the rules the tests have always kept, not every rule of the product.
row(first_pass/leg/tests/leg_ring_test.cpp [=[#include "first_pass/ring/ring_sums.hpp"]=] kept)

# One break per rule.
row(foundation/uses_files.cpp [=[#include "analysis_files/file_names.hpp"]=]
    "the foundation uses nothing of the suite")
row(analysis_files/storm/uses_radar.cpp [=[#include "radar_input/iris_reader.hpp"]=]
    "the file library and the radar stack never use each other")
row(radar_input/uses_files.hpp [=[#include "analysis_files/storm/storm_grid.hpp"]=]
    "the file library and the radar stack never use each other")
row(solvers/itpack/uses_files.cpp [=[#include "analysis_files/file_names.hpp"]=]
    "the iterative solvers never use the file library")
row(raster_display/window/uses_radar.cpp [=[#include "radar_input/iris_reader.hpp"]=]
    "the raster display never uses the radar stack")
row(first_pass/common/uses_xyz.cpp [=[#include "first_pass/xyz/xyz_gridder.hpp"]=]
    "the first passes' floor never uses a pass")
row(first_pass/leg/uses_ring.cpp [=[#include "first_pass/ring/ring_sums.hpp"]=] ${own_pass})
row(first_pass/xyz/uses_itpack.cpp [=[#include "solvers/itpack/ssorcg.hpp"]=]
    "the first passes never use a solver")
row(solvers/ring/uses_leg.cpp [=[#include "solvers/leg/leg_solver.hpp"]=]
    "the solvers never use one another")
row(solvers/leg/uses_common.cpp [=[#include "first_pass/common/gridder.hpp"]=]
    "the solvers never use the first passes")
row(solvers/variational/uses_ring.cpp [=[#include "solvers/ring/ring_matrix.hpp"]=]
    "the solvers' floor never uses a solver")
row(tools/superob/uses_common.cpp [=[#include "first_pass/common/gridder.hpp"]=] ${programs_below})
row(param_editor/uses_itpack.cpp [=[#include "solvers/itpack/ssorcg.hpp"]=] ${programs_below})
row(plot_control/uses_radar.cpp [=[#include "radar_input/iris_reader.hpp"]=] ${no_radar})
row(grid_viewer/motif/uses_radar.cpp [=[#include "radar_input/iris_reader.hpp"]=] ${no_radar})
row(converters/uses_radar.cpp [=[#include "radar_input/iris_reader.hpp"]=] ${no_radar})
row(fieldpainter/uses_stormfix.cpp [=[#include "stormfix/stormfix.hpp"]=] ${painter_finder})
row(stormfix/disc/uses_fieldpainter.cpp [=[#include "fieldpainter/fieldpainter.hpp"]=]
    ${painter_finder})
row(grid_viewer/motif/uses_fieldpainter.cpp [=[#include "fieldpainter/fieldpainter.hpp"]=]
    "the grid viewer and the converters never use the field plotter")
row(converters/uses_fieldpainter.cpp [=[#include "fieldpainter/fieldpainter.hpp"]=]
    "the grid viewer and the converters never use the field plotter")
row(first_pass/ring/uses_param_editor.cpp [=[#include "param_editor/write_jobfiles.hpp"]=]
    ${below_programs})
row(solvers/variational/uses_pen_plot.cpp [=[#include "stormfix/pen_plot/pen_plot.hpp"]=]
    ${below_programs})
row(converters/programs/uses_test_support.cpp [=[#include "test_support/test_support.hpp"]=]
    "product code never uses the test support")
# The tests' own rules hold as before.
row(first_pass/ring/tests/uses_leg_test.cpp [=[#include "first_pass/leg/leg_gridder.hpp"]=]
    ${own_pass})
row(first_pass/ring/tests/uses_itpack_test.cpp [=[#include "solvers/itpack/ssorcg.hpp"]=]
    "the first passes never use a solver")
row(solvers/xyz/tests/uses_leg_test.cpp [=[#include "solvers/leg/leg_solver.hpp"]=]
    "the solvers never use one another")
row(solvers/leg/tests/uses_xyz_test.cpp [=[#include "solvers/xyz/xyz_solver.hpp"]=]
    "the solvers never use one another")
row(test_support/sample_flight/uses_ring.cpp [=[#include "solvers/ring/ring_matrix.hpp"]=]
    "the sample flight's writer uses only the foundation and the file formats")
row(test_support/sample_flight/uses_diagnostics.cpp
    [=[#include "test_support/sample_flight/diagnostics/score_wind.hpp"]=]
    "the sample flight's writer never uses its diagnostics")

# A break written in the other forms the compiler follows.
row(first_pass/xyz/programs/uses_leg.cpp [=[#include "../../leg/leg_gridder.hpp"]=] ${own_pass})
row(first_pass/leg/uses_ring_dotted.cpp [=[#include "first_pass/leg/../ring/ring_sums.hpp"]=]
    ${own_pass})
row(first_pass/ring/uses_xyz_angled.cpp [=[#include <first_pass/xyz/xyz_gridder.hpp>]=] ${own_pass})
row(first_pass/ring/uses_leg_digraph.cpp [=[  %: include "first_pass/leg/leg_gridder.hpp"]=]
    ${own_pass})
row(foundation/uses_radar.hpp [=[#include "../radar_input/iris_reader.hpp"]=]
    "the foundation uses nothing of the suite")
row(first_pass/leg/uses_ring_link.cpp [=[#include "ring_alias.hpp"]=] ${own_pass})
# Forms the check cannot judge are refused.
row(first_pass/leg/uses_outside.cpp [=[#include "../../../outside/ring_sums.hpp"]=]
    "an include reaches only files of the project")
row(first_pass/ring/ring_table.def [=[#include "first_pass/leg/leg_gridder.hpp"]=] kept)
row(first_pass/ring/uses_table.cpp [=[#include "ring_table.def"]=]
    "an include reaches only sources and headers the check reads")
row(first_pass/leg/uses_macro.cpp [=[#define RING_SUMS "first_pass/ring/ring_sums.hpp"
#include RING_SUMS]=] "an include names its header, not a macro")

run_checker(result out)
if(result EQUAL 0)
  message(FATAL_ERROR "the tree with planted breaks passed:\n${out}")
endif()
# The refusals made, each as "<file> (<rule>)".
string(REPLACE "\n" ";" lines "${out}")
set(refused "")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *([^ ]+) includes .* \\(([^()]+)\\)$")
    list(APPEND refused "${CMAKE_MATCH_1} (${CMAKE_MATCH_2})")
  endif()
endforeach()
set(faults "")
foreach(break IN LISTS expected)
  if(NOT break IN_LIST refused)
    string(APPEND faults "\n  not refused: ${break}")
  endif()
endforeach()
foreach(refusal IN LISTS refused)
  if(NOT refusal IN_LIST expected)
    string(APPEND faults "\n  refused, but planted as kept or under another rule: ${refusal}")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "the include-rule check misjudged planted files:${faults}\nits output:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "every planted break of an include rule is refused, naming the file and the rule")
