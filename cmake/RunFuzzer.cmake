# Runs one fuzz target for SECONDS seconds from the seed folders SEEDS in a
# fresh WORK_DIR (its corpus and any crash or hang input land there, never in
# the source tree). Fails on a crash, a sanitizer report, a trapped check or
# an input that takes longer than ten seconds.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/corpus)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -max_len=8192 -rss_limit_mb=2048
          -artifact_prefix=${WORK_DIR}/ ${WORK_DIR}/corpus ${SEEDS}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${result}); the input is in ${WORK_DIR}")
endif()
