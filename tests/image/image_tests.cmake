# Program image container, writer and fixups; included from tests/CMakeLists.txt.
korvane_test(program_image_test image/program_image_test.cpp image/fixups_test.cpp)
