# The layering of the tree, checked from the sources (run by CTest as include_rules):
#   cmake -DSOURCE_DIR=<project> -P cmake/check_include_rules.cmake
# Each rule names the files it covers and the folders they may not include (check) or the
# only ones they may include (check_only).  A product file is any file outside tests/,
# bench/, fuzz/ and test_support/; the rules cover product files, and those that also held
# for the tests before the product rules were complete keep covering them.  The fuzz
# targets are left out of the rules: they run the programs through the test support's
# harness.  Benchmarks have a rule of their own (at the end): a product folder's benchmark
# uses its own library and what every library stands on, never another program's; the
# chain benchmarks, which run several programs, are in test_support/sample_flight/bench.
#
# An include is judged by the file it reaches, found as the compiler finds it: a quoted
# include beside the including file first, then from the project's root (the only include
# folder of the project); an <include> from the project's root.  Relative forms ("../x.hpp",
# a name beside the file, "a/../b/x.hpp") and symbolic links are followed to the real file.
# An include that reaches a file outside the project or one the check does not read, or one
# written as a macro, which the check cannot follow, is refused.  An include that reaches no
# file here is a system or third-party header and none of the rules' business.
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_include_rules: SOURCE_DIR is not set")
endif()
get_filename_component(project_root "${SOURCE_DIR}" REALPATH)

# The sources and headers the check reads; an include of any other file of the project is
# refused, so that no include escapes through a file the check does not read.
set(source_extensions cpp hpp cc cxx hh hxx h ipp tpp inl inc)
list(TRANSFORM source_extensions PREPEND "*." OUTPUT_VARIABLE source_globs)
list(JOIN source_extensions "|" source_extension_pattern)
set(source_extension_pattern "\\.(${source_extension_pattern})$")

# A refusal: "<file> includes <header> (<rule>)".
function(refuse f header rule)
  set_property(GLOBAL APPEND PROPERTY broken "${f} includes ${header} (${rule})")
endfunction()

# The files of <folder> a rule covers, by scope: "all" (product files and tests), "product"
# (no tests), or "library" (the folder's own library and programs: no tests, and nothing of
# a library nested in a folder of its own below it).
function(rule_files out folder scope)
  set(globs "")
  foreach(g IN LISTS source_globs)
    list(APPEND globs ${SOURCE_DIR}/${folder}/${g})
  endforeach()
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${globs})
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

# The project file an include of <f> reaches, by its path from the project's root ("" for
# a header from outside the project: a system or third-party one).  <form> is "quoted" or
# "angled".
function(resolve_include out f form header)
  set(candidates "")
  if(IS_ABSOLUTE "${header}")
    list(APPEND candidates "${header}")
  else()
    if(form STREQUAL "quoted")
      get_filename_component(dir ${SOURCE_DIR}/${f} DIRECTORY)
      list(APPEND candidates "${dir}/${header}")
    endif()
    list(APPEND candidates "${SOURCE_DIR}/${header}")
  endif()
  set(${out} "" PARENT_SCOPE)
  foreach(candidate IN LISTS candidates)
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      get_filename_component(real "${candidate}" REALPATH)
      file(RELATIVE_PATH rel "${project_root}" "${real}")
      if(rel MATCHES "^\\.\\./" OR IS_ABSOLUTE "${rel}")
        refuse(${f} "${header}" "an include reaches only files of the project")
      elseif(NOT rel MATCHES "${source_extension_pattern}")
        refuse(${f} "${rel}" "an include reaches only sources and headers the check reads")
      else()
        set(${out} "${rel}" PARENT_SCOPE)
      endif()
      return()
    endif()
  endforeach()
endfunction()

# The project files <f> includes, each by its path from the project's root, in <out>, and
# the includes as written, in the same order, in <written_out>.  Read once per file.
function(file_includes out written_out f)
  get_property(known GLOBAL PROPERTY "includes:${f}" SET)
  if(NOT known)
    file(STRINGS ${SOURCE_DIR}/${f} lines
         REGEX "^[ \t]*(#|%:)[ \t]*(include|include_next|import)([^A-Za-z0-9_]|$)")
    set(reached "")
    set(written "")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*(#|%:)[ \t]*[a-z_]+[ \t]*" "" rest "${line}")
      if(rest MATCHES "^\"([^\"]*)\"")
        set(form quoted)
      elseif(rest MATCHES "^<([^>]*)>")
        set(form angled)
      else()
        refuse(${f} "${rest}" "an include names its header, not a macro")
        continue()
      endif()
      set(as_written "${CMAKE_MATCH_1}")
      resolve_include(header ${f} ${form} "${as_written}")
      if(header)
        list(APPEND reached "${header}")
        list(APPEND written "${as_written}")
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY "includes:${f}" "${reached}")
    set_property(GLOBAL PROPERTY "written:${f}" "${written}")
  endif()
  get_property(reached GLOBAL PROPERTY "includes:${f}")
  get_property(written GLOBAL PROPERTY "written:${f}")
  set(${out} "${reached}" PARENT_SCOPE)
  set(${written_out} "${written}" PARENT_SCOPE)
endfunction()

# How a refusal names an include: as written, and the file it reaches where that differs.
function(include_name out header written)
  if(header STREQUAL written)
    set(${out} "${header}" PARENT_SCOPE)
  else()
    set(${out} "${header} as \"${written}\"" PARENT_SCOPE)
  endif()
endfunction()

# Whether <header> lies under one of the folders (or is one of the files) in ARGN.
function(under out header)
  set(${out} 0 PARENT_SCOPE)
  foreach(prefix IN LISTS ARGN)
    string(FIND "${header}" "${prefix}" at)
    if(at EQUAL 0)
      set(${out} 1 PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# check(<rule> <folder> <scope> <forbidden folders...>): no file in scope includes a header
# under any of the folders.  check_only(...<allowed folders...>): every project header a
# file in scope includes lies under one of the folders.
function(check_includes rule folder scope forbid)
  rule_files(files ${folder} ${scope})
  foreach(f IN LISTS files)
    file_includes(headers written ${f})
    foreach(header IN LISTS headers)
      list(POP_FRONT written as_written)
      under(listed "${header}" ${ARGN})
      if((forbid AND listed) OR (NOT forbid AND NOT listed))
        include_name(name "${header}" "${as_written}")
        refuse(${f} "${name}" "${rule}")
      endif()
    endforeach()
  endforeach()
endfunction()
function(check rule folder scope)
  check_includes("${rule}" ${folder} ${scope} 1 ${ARGN})
endfunction()
function(check_only rule folder scope)
  check_includes("${rule}" ${folder} ${scope} 0 ${ARGN})
endfunction()

# The floor: the foundation, the file library, the radar stack, the raster display.
check_only("the foundation uses nothing of the suite" foundation product "foundation/")
check("the file library and the radar stack never use each other" analysis_files product
      "radar_input/")
check("the file library and the radar stack never use each other" radar_input product
      "analysis_files/")
check("the iterative solvers never use the file library" solvers/itpack product
      "analysis_files/")
check("the raster display never uses the radar stack" raster_display all "radar_input/")

# The first passes: a floor of their own and three passes beside each other.
set(passes first_pass/xyz/ first_pass/leg/ first_pass/ring/)
check("the first passes' floor never uses a pass" first_pass/common all ${passes})
foreach(pass xyz leg ring)
  set(others ${passes})
  list(REMOVE_ITEM others first_pass/${pass}/)
  # The ring pass's tests have kept to this rule from the start.
  set(scope product)
  if(pass STREQUAL "ring")
    set(scope all)
  endif()
  check("the first passes never use one another" first_pass/${pass} ${scope} ${others})
endforeach()
check("the first passes never use a solver" first_pass product "solvers/")
check("the first passes never use a solver" first_pass/ring all "solvers/")

# The solvers: the package (itpack, variational) and three solvers beside each other.
set(solvers solvers/xyz/ solvers/leg/ solvers/ring/)
check("the solvers never use the first passes" solvers all "first_pass/")
foreach(solver xyz leg ring)
  set(others ${solvers})
  list(REMOVE_ITEM others solvers/${solver}/)
  check("the solvers never use one another" solvers/${solver} product ${others})
endforeach()
# The Cartesian and leg solvers' tests have kept to it from the start.
check("the solvers never use one another" solvers/xyz all "solvers/leg/")
check("the solvers never use one another" solvers/leg all "solvers/xyz/")
check("the solvers' floor never uses a solver" solvers/variational product ${solvers})

# The programs' folders above the floor, and what stands below them.
set(program_folders converters fieldpainter grid_viewer plot_control param_editor stormfix tools)
foreach(folder IN LISTS program_folders)
  check("the programs' folders never use the first passes or the solvers" ${folder} product
        "first_pass/" "solvers/")
endforeach()
foreach(folder converters grid_viewer plot_control)
  check("the converters, the grid viewer and the plotter's batch files never use the radar stack"
        ${folder} product "radar_input/")
endforeach()
check("the field plotter and the storm-centre finder never use each other" fieldpainter product
      "stormfix/")
check("the field plotter and the storm-centre finder never use each other" stormfix product
      "fieldpainter/")
foreach(folder grid_viewer converters)
  check("the grid viewer and the converters never use the field plotter" ${folder} product
        "fieldpainter/")
endforeach()
list(TRANSFORM program_folders APPEND "/" OUTPUT_VARIABLE program_prefixes)
foreach(folder first_pass solvers)
  check("the first passes and the solvers never use a program's folder" ${folder} product
        ${program_prefixes})
endforeach()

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
    set(globs "")
    foreach(g IN LISTS source_globs)
      list(APPEND globs ${SOURCE_DIR}/${folder}/${g})
    endforeach()
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${globs})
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
  file_includes(headers written ${f})
  foreach(header IN LISTS headers)
    list(POP_FRONT written as_written)
    library_of(lib ${header})
    if(NOT lib IN_LIST allowed AND NOT lib MATCHES "^test_support(/|$)")
      include_name(name "${header}" "${as_written}")
      refuse(${f} "${name}" "a benchmark uses only its own library, the foundation, the file libraries and the test support")
    endif()
  endforeach()
endforeach()

get_property(broken GLOBAL PROPERTY broken)
if(broken)
  list(REMOVE_DUPLICATES broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "include rules broken:\n  ${text}")
endif()
message(STATUS "include rules kept")
