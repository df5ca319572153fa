# Test support that holds no platform code, so every build's unit suites can use it: the program
# images the tests write and the headless runtime (controls as property cells, timers by hand).
add_library(korvane_test_image STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_image.cpp)
target_link_libraries(korvane_test_image PUBLIC korvane_image)
target_include_directories(korvane_test_image PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)

add_library(korvane_headless_support STATIC ${CMAKE_SOURCE_DIR}/tests/support/headless_runtime.cpp)
target_link_libraries(korvane_headless_support PUBLIC korvane_commands korvane_image korvane_runtime
  korvane_test_image GTest::gtest)
