# Program image container, writer, fixups and the byte cursor; included from tests/CMakeLists.txt.
korvane_test(program_image_test image/program_image_test.cpp image/fixups_test.cpp image/byte_cursor_test.cpp
             image/gbk_text_test.cpp)
