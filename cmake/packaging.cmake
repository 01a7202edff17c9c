# Install rules and CPack: on Linux bin/tavrix with its man page, packed as a .deb; in the Windows
# cross build Tavrix.exe alone, packed as a .zip.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME tavrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tavrix developers")
set(CPACK_PACKAGE_CONTACT "The Tavrix developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dotted IP address to integer converter")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavrix turns an IPv4 address in dotted form, such as 192.168.0.1, into the 32-bit unsigned
integer that it stands for (3232235521) and prints that number alone on standard output, so that
a script can capture it. Each of the four fields is read leniently: blanks in front, a sign, an
exponent, or a hexadecimal, octal or binary integer written with &H, &O or &B.")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  # The cross build's Tavrix.exe; the target comes from CMakeLists.txt.
  foreach(candidate Tavrix tavrix_exe)
    if(TARGET ${candidate})
      install(TARGETS ${candidate} RUNTIME DESTINATION .)
      break()
    endif()
  endforeach()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "Tavrix-${PROJECT_VERSION}-win32")
  set(CPACK_STRIP_FILES OFF)
else()
  if(TARGET tavrix)
    install(TARGETS tavrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/doc/tavrix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Tavrix developers")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # A static tool depends on nothing. Otherwise dpkg-shlibdeps reads the shared libraries'
  # packages and versions from the binary; without dpkg-dev they are named without versions.
  set(tavrix_link_options "")
  if(TARGET tavrix)
    get_target_property(tavrix_link_options tavrix LINK_OPTIONS)
  endif()
  find_program(TAVRIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if("-static" IN_LIST tavrix_link_options)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  elseif(TAVRIX_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
  endif()
endif()

include(CPack)

# The installed files and the packages, checked from the outside after the build.
if(TAVRIX_TESTS)
  set(tavrix_package_check ${CMAKE_SOURCE_DIR}/tests/packaging/packaging_test.py)
  set(tavrix_package_scratch ${CMAKE_BINARY_DIR}/packaging-test)
  if(WIN32)
    add_test(NAME packaging.zip
             COMMAND /usr/bin/python3 ${tavrix_package_check} zip
                     --build ${CMAKE_BINARY_DIR} --scratch ${tavrix_package_scratch}/zip
                     --version ${PROJECT_VERSION}
                     --wine-run ${CMAKE_SOURCE_DIR}/tests/win32/wine-run)
    # It runs the zip's Tavrix.exe in the build's wine prefix, made once by the wine tests.
    set_tests_properties(packaging.zip PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)
  else()
    add_test(NAME packaging.man_page
             COMMAND /usr/bin/python3 ${tavrix_package_check} man
                     --page ${CMAKE_SOURCE_DIR}/doc/tavrix.1 --version ${PROJECT_VERSION})
    add_test(NAME packaging.install
             COMMAND /usr/bin/python3 ${tavrix_package_check} install
                     --build ${CMAKE_BINARY_DIR} --scratch ${tavrix_package_scratch}/install)
    add_test(NAME packaging.deb
             COMMAND /usr/bin/python3 ${tavrix_package_check} deb
                     --build ${CMAKE_BINARY_DIR} --scratch ${tavrix_package_scratch}/deb
                     --version ${PROJECT_VERSION})
    # Both run the build's install script, which writes its manifest into the build directory.
    set_tests_properties(packaging.install packaging.deb PROPERTIES RESOURCE_LOCK tavrix_install)
  endif()
endif()
