# The Debian package: built by CPack, its runtime libraries named as
# dependencies, accepted by lintian without errors, resolvable by apt, and
# its programs working from the unpacked tree.
include(${CMAKE_CURRENT_LIST_DIR}/InstallTestSupport.cmake)

require_program(cpack cpack)
require_program(dpkg_deb dpkg-deb)
require_program(lintian lintian)

file(REMOVE_RECURSE ${WORK_DIR})
run_checked("cpack" ${cpack} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
            -D CPACK_OUTPUT_FILE_PREFIX=${WORK_DIR})
file(GLOB debs ${WORK_DIR}/loxel4_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${WORK_DIR}, found: ${debs}")
endif()

run_checked("dpkg-deb --field" ${dpkg_deb} --field ${debs} Package Version Architecture Depends Section)
set(fields "${last_output}")
foreach(wanted "Package: loxel4" "Version: 4.0.0" "libqt6widgets6" "libqt6network6" "libcurl4" "libzip4"
               "libstdc++6" "qt6-qpa-plugins" "fonts-liberation" "Section: graphics")
  expect_contains("${fields}" "${wanted}" "package fields")
endforeach()

run_checked("dpkg-deb --contents" ${dpkg_deb} --contents ${debs})
foreach(wanted "./usr/bin/planner" "./usr/bin/planner-cli" "./usr/bin/updater" "./usr/share/loxel4/Modules/"
               "./usr/share/applications/de.tarvik.Loxel4.desktop" "./usr/share/doc/loxel4/copyright")
  expect_contains("${last_output}" "${wanted}" "package contents")
endforeach()
expect_lacks("${last_output}" "test_" "package contents")

# Errors fail the package; warnings are printed for the record.
execute_process(COMMAND ${lintian} --fail-on error --tag-display-limit 0 ${debs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "lintian:\n${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lintian found errors (${rc})")
endif()

# apt resolves the dependencies against the machine's archives without
# installing anything.
find_program(apt_get apt-get)
if(apt_get)
  run_checked("apt-get install --simulate" ${apt_get} install --simulate --no-install-recommends ${debs})
endif()

set(root ${WORK_DIR}/root)
run_checked("dpkg-deb --extract" ${dpkg_deb} --extract ${debs} ${root})
check_installed_cli(${root}/usr/bin ${root}/usr/share/loxel4 ${BUILD_DIR})

file(REMOVE_RECURSE ${WORK_DIR})
