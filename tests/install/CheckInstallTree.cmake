# cmake --install into a scratch prefix, then: every file in its place, the
# programs find their data there, and the desktop's validators accept the
# desktop entry, the software centre description and the file type.
include(${CMAKE_CURRENT_LIST_DIR}/InstallTestSupport.cmake)

require_program(desktop_file_validate desktop-file-validate)
require_program(appstreamcli appstreamcli)
require_program(xmllint xmllint)
require_program(update_mime_database update-mime-database)

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run_checked("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(share ${prefix}/share)
foreach(file bin/planner bin/planner-cli bin/updater
             share/loxel4/English.Linfo share/loxel4/Français.Linfo share/loxel4/TipGerman.dat
             share/loxel4/Modules share/loxel4/Pläne/Clubanlage.arf
             share/applications/${APP_ID}.desktop share/metainfo/${APP_ID}.metainfo.xml
             share/mime/packages/${APP_ID}.xml share/doc/loxel4/copyright share/doc/loxel4/changelog.gz
             share/man/man1/planner.1.gz share/man/man1/planner-cli.1.gz share/man/man1/updater.1.gz)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
foreach(program planner planner-cli updater)
  run_checked("ldd ${program}" ldd ${prefix}/bin/${program})
  expect_lacks("${last_output}" "not found" "libraries of ${program}")
endforeach()

# Every icon size is a PNG of exactly that size (width and height in the
# header at byte 16).
foreach(size 16 22 24 32 48 64 128 256 512)
  set(icon ${share}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "icon missing: ${icon}")
  endif()
  file(READ ${icon} header LIMIT 24 HEX)
  math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex_size}" 2 -1 digits)
  string(LENGTH "${digits}" length)
  while(length LESS 8)
    string(PREPEND digits 0)
    string(LENGTH "${digits}" length)
  endwhile()
  string(TOLOWER "89504e470d0a1a0a0000000d49484452${digits}${digits}" expected)
  if(NOT header STREQUAL expected)
    message(FATAL_ERROR "${icon} is not a ${size}x${size} PNG (header ${header})")
  endif()
endforeach()

run_checked("desktop-file-validate" ${desktop_file_validate} ${share}/applications/${APP_ID}.desktop)
if(NOT last_output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate complains:\n${last_output}")
endif()
run_checked("appstreamcli validate" ${appstreamcli} validate --no-net --explain ${share}/metainfo/${APP_ID}.metainfo.xml)
run_checked("xmllint" ${xmllint} --noout ${share}/mime/packages/${APP_ID}.xml)

# The file type reaches the desktop's database: plans by their name, and by
# their content when the name says nothing.
run_checked("update-mime-database" ${update_mime_database} ${share}/mime)
file(READ ${share}/mime/globs2 globs)
expect_contains("${globs}" "application/x-loxel4-plan:*.arf" "mime globs")
expect_contains("${globs}" "application/x-loxel4-legacy-plan:*.lxp" "mime globs")
file(READ ${share}/mime/types types)
expect_contains("${types}" "application/x-loxel4-plan" "mime types")
expect_contains("${types}" "application/x-loxel4-legacy-plan" "mime types")
file(READ ${share}/applications/${APP_ID}.desktop desktop_entry)
expect_contains("${desktop_entry}" "MimeType=application/x-loxel4-plan;application/x-loxel4-legacy-plan;"
                "desktop entry")

check_installed_cli(${prefix}/bin ${share}/loxel4 ${BUILD_DIR})

file(REMOVE_RECURSE ${WORK_DIR})
