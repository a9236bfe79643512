# Shared steps of the installation tests (cmake -P scripts).

# Runs a command; fails the test with its output unless it exits with 0.
function(run_checked what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}${err}" PARENT_SCOPE)
endfunction()

# The path of a program the tests need; the test fails when it is missing.
function(require_program variable name)
  find_program(${variable} ${name})
  if(NOT ${variable})
    message(FATAL_ERROR "${name} is missing; scripts/install-deps.sh --tests installs it")
  endif()
  set(${variable} ${${variable}} PARENT_SCOPE)
endfunction()

function(expect_contains text wanted what)
  string(FIND "${text}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: \"${wanted}\" not found in:\n${text}")
  endif()
endfunction()

function(expect_lacks text unwanted what)
  string(FIND "${text}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${what}: \"${unwanted}\" must not appear in:\n${text}")
  endif()
endfunction()

# Runs planner-cli of an installed tree: "--help" and the catalogue list,
# from a folder outside the build tree and with the build tree's programs off
# the search path, and checks the catalogues come from the installed data.
function(check_installed_cli bin_dir data_dir build_dir)
  set(cli ${bin_dir}/planner-cli)
  run_checked("planner-cli --help" ${CMAKE_COMMAND} -E env PATH=/usr/bin:/bin ${cli} --help)
  expect_contains("${last_output}" "catalogues" "planner-cli --help")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=/usr/bin:/bin ${cli} catalogues
                  WORKING_DIRECTORY ${bin_dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "planner-cli catalogues failed (${rc}):\n${out}\n${err}")
  endif()
  expect_contains("${out}" "${data_dir}/Modules/" "catalogues of the installation")
  expect_lacks("${out}" "${build_dir}/bin" "catalogues of the installation")
  run_checked("planner-cli check of an installed sample plan" ${cli} check "${data_dir}/Pläne/Clubanlage.arf")
endfunction()
