# The Windows executable's resources, compiled by windres into an object linked into the launcher.
# The icon file comes from the host's icon maker (a Qt program, so not part of this build):
# scripts/build-windows.sh passes it as KORVANE_ICON_FILE.
set(KORVANE_ICON_FILE "" CACHE FILEPATH "The icon file the Linux build draws (resources/icons/korvane-timer.ico)")
if(NOT EXISTS "${KORVANE_ICON_FILE}")
  message(FATAL_ERROR "KORVANE_ICON_FILE (\"${KORVANE_ICON_FILE}\") names no icon file; "
                      "scripts/build-windows.sh draws it with a host build")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(dir ${CMAKE_CURRENT_LIST_DIR})
set(out ${CMAKE_BINARY_DIR}/resources)
set(KORVANE_VERSION_BLOCK ${out}/version.bin)
set(KORVANE_MANIFEST ${dir}/korvane-timer.manifest)
configure_file(${dir}/korvane-timer.rc.in ${out}/korvane-timer.rc @ONLY)
add_custom_command(OUTPUT ${KORVANE_VERSION_BLOCK}
  COMMAND Python3::Interpreter ${dir}/version_block.py ${KORVANE_VERSION_BLOCK}
  DEPENDS ${dir}/version_block.py
  COMMENT "Writing the version block")
add_custom_command(OUTPUT ${out}/korvane-timer-resources.o
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${out}/korvane-timer.rc -o ${out}/korvane-timer-resources.o
  DEPENDS ${out}/korvane-timer.rc ${KORVANE_ICON_FILE} ${KORVANE_VERSION_BLOCK} ${KORVANE_MANIFEST}
  COMMENT "Compiling the executable's resources"
  VERBATIM)
# The launcher lives in another folder: a target of this one makes the object for it.
add_custom_target(korvane_exe_resources DEPENDS ${out}/korvane-timer-resources.o)
add_dependencies(korvane-timer korvane_exe_resources)
target_sources(korvane-timer PRIVATE ${out}/korvane-timer-resources.o)
