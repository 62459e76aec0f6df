# The layering of the tree, checked from the sources (run by CTest as include_rules):
#   cmake -DSOURCE_DIR=<project> -P cmake/check_include_rules.cmake
# Each rule names the files it covers and the include prefixes they may not use (check) or
# the only ones they may use (check_only).  A product file is any file outside tests/,
# bench/, fuzz/ and test_support/.  The fuzz targets are left out of the rules: they run the
# programs through the test support's harness.  Benchmarks have a rule of their own (at
# the end): a product folder's benchmark uses its own library and what every library stands
# on, never another program's; the chain benchmarks, which run several programs, are in
# test_support/sample_flight/bench.
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_include_rules: SOURCE_DIR is not set")
endif()

set(broken "")

# The files of <folder> a rule covers, by scope: "all" (product files and tests), "product"
# (no tests), or "library" (the folder's own library and programs: no tests, and nothing of
# a library nested in a folder of its own below it).
function(rule_files out folder scope)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.hpp)
  set(kept "")
  foreach(f IN LISTS files)
    if(f MATCHES "(^|/)(bench|fuzz)/")
      continue()
    endif()
    if(NOT scope STREQUAL "all" AND f MATCHES "(^|/)tests/")
      continue()
    endif()
    if(scope STREQUAL "library")
      get_filename_component(dir ${SOURCE_DIR}/${f} DIRECTORY)
      set(nested 0)
      while(NOT dir STREQUAL "${SOURCE_DIR}/${folder}")
        if(EXISTS ${dir}/CMakeLists.txt)
          set(nested 1)
        endif()
        get_filename_component(dir ${dir} DIRECTORY)
      endwhile()
      if(nested)
        continue()
      endif()
    endif()
    list(APPEND kept ${f})
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# The project's includes of a file ("..." includes).
function(file_includes out f)
  file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(headers "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    list(APPEND headers "${header}")
  endforeach()
  set(${out} "${headers}" PARENT_SCOPE)
endfunction()

# check(<rule> <folder> <scope> <forbidden prefixes...>): no file in scope includes a
# header under any of the prefixes.
function(check rule folder scope)
  rule_files(files ${folder} ${scope})
  foreach(f IN LISTS files)
    file_includes(headers ${f})
    foreach(header IN LISTS headers)
      foreach(prefix IN LISTS ARGN)
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          set(broken "${broken}\n  ${f} includes ${header} (${rule})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

# check_only(<rule> <folder> <scope> <allowed prefixes...>): every header a file in scope
# includes lies under one of the prefixes.
function(check_only rule folder scope)
  rule_files(files ${folder} ${scope})
  foreach(f IN LISTS files)
    file_includes(headers ${f})
    foreach(header IN LISTS headers)
      set(allowed 0)
      foreach(prefix IN LISTS ARGN)
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          set(allowed 1)
        endif()
      endforeach()
      if(NOT allowed)
        set(broken "${broken}\n  ${f} includes ${header} (${rule})")
      endif()
    endforeach()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

check("the leg solver never uses the Cartesian solver" solvers/leg all "solvers/xyz/")
check("the Cartesian solver never uses the leg solver" solvers/xyz all "solvers/leg/")
check("the solvers never use the first passes" solvers all "first_pass/")
check("the raster display never uses the radar stack" raster_display all "radar_input/")
check("the first passes' floor never uses a pass" first_pass/common all
      "first_pass/xyz/" "first_pass/leg/" "first_pass/ring/")
check("the ring pass builds on the floor, not on another pass" first_pass/ring all
      "first_pass/xyz/" "first_pass/leg/" "solvers/")
# The sample flight's writer stands on the foundation and the file formats alone (the file
# library with the storm-centred files, the editor's job files, the solver package's
# checkpoint file), so that the tests of a first pass or a solver that write a flight link
# no other pass or solver; its diagnostic programs (diagnostics/) read through them.
check_only("the sample flight's writer uses only the foundation and the file formats"
      test_support/sample_flight library
      "foundation/" "analysis_files/" "param_editor/" "solvers/itpack/checkpoint.hpp"
      "test_support/disc_writer.hpp" "test_support/iris_writer.hpp" "test_support/test_support.hpp"
      "test_support/sample_flight/")
check("the sample flight's writer never uses its diagnostics" test_support/sample_flight library
      "test_support/sample_flight/diagnostics/")

# No product file anywhere includes test_support.
file(GLOB top RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(folder IN LISTS top)
  if(IS_DIRECTORY ${SOURCE_DIR}/${folder} AND NOT folder MATCHES "^(\\.|build|test_support$)")
    check("product code never uses the test support" ${folder} product "test_support/")
  endif()
endforeach()

# The library folder a source or header belongs to: the nearest folder above it with a
# CMakeLists.txt of its own (a tests/ or bench/ folder belongs to its library).
function(library_of out path)
  get_filename_component(dir ${SOURCE_DIR}/${path} DIRECTORY)
  while(NOT EXISTS ${dir}/CMakeLists.txt AND NOT dir STREQUAL "${SOURCE_DIR}")
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${dir})
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

# The benchmarks of a product folder (<folder>/bench/) include only their own library's
# headers (its tests' fixtures among them), the foundation, the file libraries
# (analysis_files and analysis_files/storm) and the test support, with the floor their
# library stands on: first_pass/common for a first pass, the solver package
# (solvers/variational, solvers/itpack) for a solver.
set(bench_files "")
foreach(folder IN LISTS top)
  if(IS_DIRECTORY ${SOURCE_DIR}/${folder} AND NOT folder MATCHES "^(\\.|build|test_support$)")
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
         ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.hpp)
    list(FILTER files INCLUDE REGEX "(^|/)bench/")
    list(APPEND bench_files ${files})
  endif()
endforeach()
foreach(f IN LISTS bench_files)
  library_of(owner ${f})
  set(allowed "${owner}" foundation analysis_files analysis_files/storm)
  if(owner MATCHES "^first_pass/")
    list(APPEND allowed first_pass/common)
  elseif(owner MATCHES "^solvers/")
    list(APPEND allowed solvers/variational solvers/itpack)
  endif()
  file_includes(headers ${f})
  foreach(header IN LISTS headers)
    if(NOT header MATCHES "/" OR NOT EXISTS ${SOURCE_DIR}/${header})
      continue()  # a header beside the file, or none of the project's
    endif()
    library_of(lib ${header})
    if(NOT lib IN_LIST allowed AND NOT lib MATCHES "^test_support(/|$)")
      set(broken "${broken}\n  ${f} includes ${header} (a benchmark uses only its own library, the foundation, the file libraries and the test support)")
    endif()
  endforeach()
endforeach()

if(broken)
  message(FATAL_ERROR "include rules broken:${broken}")
endif()
message(STATUS "include rules kept")
