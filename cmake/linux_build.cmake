# The Linux build around the shared folders: the tools, the desktop resources, the tests and
# benchmarks, and the Debian package.
add_subdirectory(tools)
add_subdirectory(resources)

if(KORVANE_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_subdirectory(tests)
  add_subdirectory(bench)
endif()
include(resources/package.cmake)
