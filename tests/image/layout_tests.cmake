# The window-layout reader and writer, over the layouts the program declares.
add_executable(window_layout_test
  ${CMAKE_CURRENT_LIST_DIR}/window_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_layout_errors_test.cpp
)
target_link_libraries(window_layout_test PRIVATE korvane_image korvane_ui GTest::gtest_main)
target_include_directories(window_layout_test PRIVATE ${CMAKE_SOURCE_DIR})
gtest_discover_tests(window_layout_test DISCOVERY_TIMEOUT 30)
