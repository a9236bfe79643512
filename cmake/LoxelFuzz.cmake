# Fuzz targets (fuzz/) are built with clang's libFuzzer as a project of their
# own, so the main build may use any compiler; a short fuzz run of each is a
# test. LOXEL_BUILD_FUZZ: ON (clang with libFuzzer required), OFF, or AUTO
# (built when clang with libFuzzer is there).
set(LOXEL_BUILD_FUZZ AUTO CACHE STRING "Build the fuzz targets and run them briefly as tests (ON, OFF, AUTO)")
set(LOXEL_FUZZ_SECONDS 60 CACHE STRING "Length of the fuzz run of each fuzz target in the tests")

if(LOXEL_BUILD_FUZZ STREQUAL "OFF")
  return()
endif()

find_program(LOXEL_FUZZ_CXX NAMES clang++-14 clang++)
set(loxel_fuzz_usable OFF)
if(LOXEL_FUZZ_CXX)
  set(probe_dir ${CMAKE_BINARY_DIR}/fuzz-probe)
  file(WRITE ${probe_dir}/probe.cpp
    "#include <cstddef>\n#include <cstdint>\n"
    "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
  execute_process(
    COMMAND ${LOXEL_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${probe_dir}/probe.cpp -o ${probe_dir}/probe
    RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(loxel_fuzz_usable ON)
  endif()
endif()

if(NOT loxel_fuzz_usable)
  if(LOXEL_BUILD_FUZZ STREQUAL "ON")
    message(FATAL_ERROR "LOXEL_BUILD_FUZZ is ON, but no clang++ with libFuzzer was found "
                        "(scripts/install-deps.sh --tests installs it)")
  endif()
  message(STATUS "Fuzz targets not built: no clang++ with libFuzzer")
  return()
endif()

include(ExternalProject)
set(loxel_fuzz_args -DCMAKE_CXX_COMPILER=${LOXEL_FUZZ_CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                    -DLOXEL_SOURCE_ROOT=${CMAKE_SOURCE_DIR})
if(CMAKE_CXX_COMPILER_LAUNCHER)
  list(APPEND loxel_fuzz_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
ExternalProject_Add(loxel_fuzz
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/fuzz
  BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS ${loxel_fuzz_args}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

# Seeds: the shipped plans and catalogues.
add_test(NAME fuzz_element_file
  COMMAND ${CMAKE_COMMAND}
    -DFUZZER=${CMAKE_BINARY_DIR}/fuzz/fuzz_element_file
    -DWORK_DIR=${CMAKE_BINARY_DIR}/fuzz/run-element-file
    "-DSEEDS=${CMAKE_SOURCE_DIR}/data/Pläne;${CMAKE_SOURCE_DIR}/data/Modules"
    -DSECONDS=${LOXEL_FUZZ_SECONDS}
    -P ${CMAKE_SOURCE_DIR}/cmake/RunFuzzer.cmake)

add_test(NAME fuzz_inventory
  COMMAND ${CMAKE_COMMAND}
    -DFUZZER=${CMAKE_BINARY_DIR}/fuzz/fuzz_inventory
    -DWORK_DIR=${CMAKE_BINARY_DIR}/fuzz/run-inventory
    -DSEEDS=${CMAKE_SOURCE_DIR}/tests/data/inventory
    -DSECONDS=${LOXEL_FUZZ_SECONDS}
    -P ${CMAKE_SOURCE_DIR}/cmake/RunFuzzer.cmake)

add_test(NAME fuzz_repository
  COMMAND ${CMAKE_COMMAND}
    -DFUZZER=${CMAKE_BINARY_DIR}/fuzz/fuzz_repository
    -DWORK_DIR=${CMAKE_BINARY_DIR}/fuzz/run-repository
    -DSEEDS=${CMAKE_SOURCE_DIR}/data/Objects
    -DSECONDS=${LOXEL_FUZZ_SECONDS}
    -P ${CMAKE_SOURCE_DIR}/cmake/RunFuzzer.cmake)

add_test(NAME fuzz_xtp
  COMMAND ${CMAKE_COMMAND}
    -DFUZZER=${CMAKE_BINARY_DIR}/fuzz/fuzz_xtp
    -DWORK_DIR=${CMAKE_BINARY_DIR}/fuzz/run-xtp
    -DSEEDS=${CMAKE_SOURCE_DIR}/tests/data/xtp
    -DSECONDS=${LOXEL_FUZZ_SECONDS}
    -P ${CMAKE_SOURCE_DIR}/cmake/RunFuzzer.cmake)

# The importers: older plans and module files seeded from files written by
# their tests' generator, outlines from the drawings and models Debian ships
# (when installed). Short runs keep the suite fast; run them longer by hand.
set(LOXEL_IMPORT_FUZZ_SECONDS 20 CACHE STRING "Length of the fuzz run of each importer's fuzz target in the tests")
foreach(reader legacy_plan module_file dxf 3ds)
  string(REPLACE "_" "-" run_name ${reader})
  set(seeds ${CMAKE_SOURCE_DIR}/tests/data/import/${reader})
  if(reader STREQUAL "dxf" AND EXISTS /usr/share/assimp/models/DXF)
    list(APPEND seeds /usr/share/assimp/models/DXF)
  elseif(reader STREQUAL "3ds" AND EXISTS /usr/share/assimp/models/3DS)
    list(APPEND seeds /usr/share/assimp/models/3DS)
  endif()
  add_test(NAME fuzz_${reader}
    COMMAND ${CMAKE_COMMAND}
      -DFUZZER=${CMAKE_BINARY_DIR}/fuzz/fuzz_${reader}
      -DWORK_DIR=${CMAKE_BINARY_DIR}/fuzz/run-${run_name}
      "-DSEEDS=${seeds}"
      -DSECONDS=${LOXEL_IMPORT_FUZZ_SECONDS}
      -P ${CMAKE_SOURCE_DIR}/cmake/RunFuzzer.cmake)
endforeach()

# The special objects' outline files and the bitmap reader of picture
# conversion: short runs, as the importers'.
foreach(reader special_object bitmap)
  string(REPLACE "_" "-" run_name ${reader})
  add_test(NAME fuzz_${reader}
    COMMAND ${CMAKE_COMMAND}
      -DFUZZER=${CMAKE_BINARY_DIR}/fuzz/fuzz_${reader}
      -DWORK_DIR=${CMAKE_BINARY_DIR}/fuzz/run-${run_name}
      "-DSEEDS=${CMAKE_SOURCE_DIR}/tests/data/${run_name}s"
      -DSECONDS=${LOXEL_IMPORT_FUZZ_SECONDS}
      -P ${CMAKE_SOURCE_DIR}/cmake/RunFuzzer.cmake)
endforeach()
