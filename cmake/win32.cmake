# The Windows build: Tavrix.exe, a 32-bit console program with its icon and version record, and
# its tests, which run under wine.
enable_language(RC)

# The platform operations over the real Win32 API.
tavrix_library(tavrix_win32 host/platform-win32.cc)
target_link_libraries(tavrix_win32 PUBLIC tavrix_numeric_mode kernel32 version ole32)

# The resources: the icon is drawn at build time; the version numbers are the project's and the
# web address the banner's own.
# (The two settings are also read by the tests, which check the banner's attribution line.)
foreach(setting WebAddress AttributionText)
  file(STRINGS ${CMAKE_SOURCE_DIR}/converter/settings.h line REGEX "k${setting}\\[\\] = \"")
  string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" TAVRIX_${setting} "${line}")
  if(NOT TAVRIX_${setting})
    message(FATAL_ERROR "converter/settings.h: no one-line k${setting} to read")
  endif()
endforeach()
set(TAVRIX_WEB_ADDRESS ${TAVRIX_WebAddress})
set(TAVRIX_ATTRIBUTION_TEXT ${TAVRIX_AttributionText})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS converter/settings.h)

set(TAVRIX_ICON_FILE ${CMAKE_BINARY_DIR}/generated/tavrix.ico)
add_custom_command(
  OUTPUT ${TAVRIX_ICON_FILE}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/resources/make-icon.py ${TAVRIX_ICON_FILE}
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/make-icon.py
  COMMENT "Drawing the icon")
add_custom_target(tavrix_icon DEPENDS ${TAVRIX_ICON_FILE})
configure_file(resources/tavrix.rc.in ${CMAKE_BINARY_DIR}/generated/tavrix.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/tavrix.rc PROPERTIES
  OBJECT_DEPENDS ${TAVRIX_ICON_FILE})

# Its own target, so that the compiler's warning options never reach the resource compiler.
add_library(tavrix_resources OBJECT ${CMAKE_BINARY_DIR}/generated/tavrix.rc)
add_dependencies(tavrix_resources tavrix_icon)

add_executable(tavrix_exe host/main-win32.cc $<TARGET_OBJECTS:tavrix_resources>)
tavrix_warnings(tavrix_exe)
target_link_libraries(tavrix_exe PRIVATE tavrix_entry tavrix_win32)
target_link_options(tavrix_exe PRIVATE -mconsole -s)
set_target_properties(tavrix_exe PROPERTIES
  OUTPUT_NAME Tavrix
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(TAVRIX_TESTS)
  enable_testing()
  add_subdirectory(tests/win32)
endif()
