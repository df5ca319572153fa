# Folders keep their headers to themselves: a library's include interface is a directory in the
# build tree that holds one link named after its folder, so `#include "image/fixups.h"` resolves
# only in targets that link the image library. An include across folders the library does not
# link fails to build, which is how the one-way dependencies of the folders are kept.
#
#   korvane_folder_headers(TARGET FOLDER)                  every header of FOLDER
#   korvane_folder_headers(TARGET FOLDER HEADERS a.h ...)  only these, for a header-only slice
function(korvane_folder_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 H "" "" "HEADERS")
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  if(H_HEADERS)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS H_HEADERS)
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder}/${header} ${root}/${folder}/${header} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
