# The Debian package: `cpack -G DEB` in the build directory.
set(CPACK_PACKAGE_NAME korvane-timer)
set(CPACK_PACKAGE_VENDOR "The korvane-timer developers")
set(CPACK_PACKAGE_CONTACT "The korvane-timer developers <korvane-timer@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "timing console for a basketball scoreboard")
set(CPACK_PACKAGE_DESCRIPTION "Runs the game clock and the shot clock of a basketball game from one
window and sends the clock state to the scoreboard over a serial line every
100 milliseconds. Includes the program-image inspector and a scoreboard
simulator for the far end of the line.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY korvane-timer)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The runtime library and the error box are loaded with dlopen, so shlibdeps sees them only as files.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dseg, fonts-wqy-microhei")
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package/drop_ldconfig_scripts.cmake)

# Copyright and a changelog compressed the way Debian's tools do it (gzip -9n).
set(docDir ${CMAKE_BINARY_DIR}/package-doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/changelog.in ${docDir}/changelog @ONLY)
add_custom_command(OUTPUT ${docDir}/changelog.gz
  COMMAND gzip -9n -c ${docDir}/changelog > ${docDir}/changelog.gz
  DEPENDS ${docDir}/changelog)
add_custom_target(package_changelog ALL DEPENDS ${docDir}/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/package/copyright ${docDir}/changelog.gz DESTINATION share/doc/korvane-timer)

include(CPack)
