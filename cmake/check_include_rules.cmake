# The layering of the tree, checked from the sources (run by CTest as include_rules):
#   cmake -DSOURCE_DIR=<project> -P cmake/check_include_rules.cmake
# Each rule names the files it covers and the include prefixes they may not use.  A
# product file is any file outside tests/, bench/ and test_support/.  Benchmarks are left
# out of the rules: the chain benchmark of solvers/xyz times the first pass before the
# solver on purpose.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_include_rules: SOURCE_DIR is not set")
endif()

set(broken "")

# check(<rule> <folder> <scope> <forbidden prefixes...>): scope is "product" (product files
# only) or "all" (product files and tests).
function(check rule folder scope)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.hpp)
  foreach(f IN LISTS files)
    if(f MATCHES "(^|/)bench/")
      continue()
    endif()
    if(scope STREQUAL "product" AND f MATCHES "(^|/)tests/")
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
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

check("the leg solver never uses the Cartesian solver" solvers/leg all "solvers/xyz/")
check("the Cartesian solver never uses the leg solver" solvers/xyz all "solvers/leg/")
check("the solvers never use the first passes" solvers all "first_pass/")
check("the raster display never uses the radar stack" raster_display all "radar_input/")
check("the first passes' floor never uses a pass" first_pass/common all
      "first_pass/xyz/" "first_pass/leg/" "first_pass/ring/")
check("the ring pass builds on the floor, not on another pass" first_pass/ring all
      "first_pass/xyz/" "first_pass/leg/" "solvers/")

# No product file anywhere includes test_support.
file(GLOB top RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(folder IN LISTS top)
  if(IS_DIRECTORY ${SOURCE_DIR}/${folder} AND NOT folder MATCHES "^(\\.|build|test_support$)")
    check("product code never uses the test support" ${folder} product "test_support/")
  endif()
endforeach()

if(broken)
  message(FATAL_ERROR "include rules broken:${broken}")
endif()
message(STATUS "include rules kept")
