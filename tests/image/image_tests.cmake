# Program image container, writer and fixups; included from tests/CMakeLists.txt.
add_executable(program_image_test
  ${CMAKE_CURRENT_LIST_DIR}/program_image_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fixups_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/byte_cursor_test.cpp
)
target_link_libraries(program_image_test PRIVATE korvane_image GTest::gtest_main)
gtest_discover_tests(program_image_test DISCOVERY_TIMEOUT 30)
