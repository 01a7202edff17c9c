# One library a folder. Each library's include root holds its own folder alone, so that a file
# includes "folder/header.h" only from the libraries that its own library links: an include
# against the layers fails to compile, and tools/check_layers.py says which.

# tavrix_library(<name> <STATIC|OBJECT|INTERFACE> FOLDER <folder> [SOURCES ...])
function(tavrix_library name kind)
  cmake_parse_arguments(L "" "FOLDER" "SOURCES" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  get_filename_component(parent ${root}/${L_FOLDER} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${L_FOLDER} ${root}/${L_FOLDER} SYMBOLIC)
  if(kind STREQUAL "INTERFACE")
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    return()
  endif()
  add_library(${name} ${kind} ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PRIVATE tavrix_hardening)
  tavrix_warnings(${name})
endfunction()
