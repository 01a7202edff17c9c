# The flag policy of every build, in one place: warnings, reproducible paths, the sanitizers, the
# fuzzer's instrumentation, the hardening of the native tool and the dropping of unused sections.

# Warnings are errors where the presets and tools/check ask for it (TAVRIX_WERROR); a plain
# configure by someone with another compiler still builds.
option(TAVRIX_WERROR "Treat compiler warnings as errors" OFF)

# Our own code's warnings; every library, test and executable of ours takes them.
function(tavrix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TAVRIX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Two builds of one commit in any two folders give the same bytes: the source and build folders'
# paths never reach debug information or __FILE__. The build folder is named second, since its
# map wins where it lies inside the source folder.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>"
                    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=.>")

option(TAVRIX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TAVRIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz targets (clang's libFuzzer): every library is instrumented for the fuzzer and the
# sanitizers, and only the targets in fuzz/ link libFuzzer's driver.
option(TAVRIX_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(TAVRIX_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fsanitize=fuzzer-no-link
                      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The hardening that applies to a static program, as Debian 13 builds its packages: a stack
# protector for functions with arrays or address-taken locals, stack clash protection (large
# frames probed page by page), on x86 control-flow protection (branch targets and shadow stack
# marked), checked string and memory calls where the size is known, and a relocation table made
# read-only after start-up. The native tool and our libraries link it, and so can the
# benchmarks' reference programs. The checked calls need an optimised build, and the sanitizers
# do their own checking.
option(TAVRIX_HARDENING "Build the tool with the hardening flags" ON)
add_library(tavrix_hardening INTERFACE)
if(TAVRIX_HARDENING AND NOT WIN32 AND NOT TAVRIX_SANITIZE AND NOT TAVRIX_FUZZ)
  target_compile_options(tavrix_hardening INTERFACE -fstack-protector-strong
                         -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64|i[3-6]86)$")
    target_compile_options(tavrix_hardening INTERFACE -fcf-protection)
  endif()
  # The checked calls at level 2, unless the distribution's flags (dpkg-buildflags' CXXFLAGS)
  # or the compiler itself already choose a level: that one is kept, never lowered.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  set(given_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
  separate_arguments(given_flag_list UNIX_COMMAND "${given_flags}")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${given_flag_list} -O2 -dM -E -x c++ /dev/null
                  OUTPUT_VARIABLE predefined ERROR_QUIET)
  if(NOT given_flags MATCHES "_FORTIFY_SOURCE" AND NOT predefined MATCHES "#define _FORTIFY_SOURCE")
    target_compile_options(tavrix_hardening INTERFACE
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  endif()
  target_link_options(tavrix_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
elseif(TAVRIX_HARDENING AND WIN32)
  # Tavrix.exe: the stack protector alone, with its run-time support in the Win32 provider
  # (platform_win32/stack_guard.cc). It is a compile option only, so that the link does not
  # bring in libssp; the checked string calls would need libssp too.
  target_compile_options(tavrix_hardening INTERFACE -fstack-protector-strong)
endif()

# Position-independent code for the native build, so that the static tool is a static PIE
# (tavrix_static_link) whose address is randomised.
if(NOT WIN32)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

# A static program is a static PIE: it relocates itself at start-up, so that the kernel loads it
# at a random address like any other program. The tool and the benchmarks' C yardsticks, which
# pay for the tool's hardening, link so. The sanitizers cannot link statically.
function(tavrix_static_link target)
  if(NOT WIN32 AND TAVRIX_STATIC AND NOT TAVRIX_SANITIZE AND NOT TAVRIX_FUZZ)
    target_link_options(${target} PRIVATE -static-pie)
  endif()
endfunction()

# The native tool drops the code and data that no run reaches: every function and object in a
# section of its own, so that the tool's link (tavrix_gc_sections) can leave out the
# unreferenced ones, ours and the static run-time's alike.
if(NOT WIN32)
  add_compile_options(-ffunction-sections -fdata-sections)
endif()

function(tavrix_gc_sections target)
  if(NOT WIN32)
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
  endif()
endfunction()

# The Windows build (mingw-w64). Small code: every function in its own section so that the linker
# drops what nothing calls; no run-time type information, which the tool does not use. Calls to a
# constructor or destructor go to its complete or base entry point, as without -Os: -Os would
# call a shared "unified" entry (-fdeclone-ctor-dtor) that, on Windows, only a program's own copy
# of the function has, and what the C++ library instantiates itself the program does not copy
# (GCC 16's std::string in C++20 too, whose move constructor was then an undefined reference).
# Exceptions stay on: memory exhaustion reaches the one handler in main. The C and C++ run-times
# are linked into every program, so that it imports system DLLs only.
if(WIN32)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-ffunction-sections;-fdata-sections;-fno-rtti>"
                      "$<$<COMPILE_LANGUAGE:CXX>:-fno-declone-ctor-dtor>")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -static -static-libgcc -static-libstdc++ -Wl,--gc-sections")
endif()

# Tavrix.exe and its variants: a console program, terminal-server aware, so that a Remote Desktop
# session gives it no per-user compatibility mapping of the Windows folder, with the subsystem
# version of Windows 7 (6.1), the oldest system that the manifest names, rather than ld's 4.0.
# NO_SEH: it registers no structured exception handler, so none that an overwrite plants on its
# stack is called.
function(tavrix_windows_console_program target)
  target_link_options(${target} PRIVATE -mconsole LINKER:--tsaware
                      LINKER:--major-subsystem-version,6 LINKER:--minor-subsystem-version,1
                      LINKER:--no-seh)
endfunction()
