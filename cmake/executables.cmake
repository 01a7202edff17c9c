# The tool's executables, the product and the variants that the tests build, made one way: a main
# over the start-up, with the platform's provider linked in whole.

# tavrix_tool(<target> [OUTPUT_NAME <name>] [RESOURCES <object library>] [STRIP])
#   Windows: main-win32.cc, a console program; RESOURCES adds an icon, version record and
#   manifest, STRIP drops the symbols. Elsewhere: main-posix.cc with the tool's own version
#   record in its ELF section, linked statically where TAVRIX_STATIC says so.
function(tavrix_tool target)
  cmake_parse_arguments(T "STRIP" "OUTPUT_NAME;RESOURCES" "" ${ARGN})
  if(WIN32)
    add_executable(${target} ${CMAKE_SOURCE_DIR}/main/main-win32.cc)
    target_link_libraries(${target} PRIVATE tavrix_startup tavrix_platform_win32 tavrix_hardening)
    target_link_options(${target} PRIVATE -mconsole)
    if(T_RESOURCES)
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:${T_RESOURCES}>)
    endif()
    if(T_STRIP)
      target_link_options(${target} PRIVATE -s)
    endif()
    # Terminal-server aware, so that a Remote Desktop session gives it no per-user compatibility
    # mapping of the Windows folder; the subsystem version of Windows 7 (6.1), the oldest system
    # that the manifest names, rather than ld's default of 4.0. NO_SEH: it registers no
    # structured exception handler, so none that an overwrite plants on its stack is called.
    target_link_options(${target} PRIVATE LINKER:--tsaware LINKER:--major-subsystem-version,6
                                          LINKER:--minor-subsystem-version,1 LINKER:--no-seh)
  else()
    add_executable(${target} ${CMAKE_SOURCE_DIR}/main/main-posix.cc
                             ${CMAKE_SOURCE_DIR}/main/version_record-posix.cc)
    target_link_libraries(${target} PRIVATE tavrix_startup tavrix_platform_posix
                                            tavrix_build_settings tavrix_hardening)
    # The linker's separate code segment is kept: merging it (-z noseparate-code) would save
    # three page faults a start, but would make read-only data executable.
    tavrix_static_link(${target})
    tavrix_gc_sections(${target})
    # No .comment section: the compilers' version strings that the static run-time brings are of
    # no use in the program, and Debian asks for them to go.
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>)
  endif()
  tavrix_warnings(${target})
  if(T_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${T_OUTPUT_NAME})
  endif()
endfunction()
