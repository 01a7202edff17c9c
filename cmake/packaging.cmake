# Install rules and CPack: on Linux bin/tavrix with its man page, licence and changelog, packed as a
# .deb; in the Windows cross build Tavrix-<version>-win32/ with Tavrix.exe, README.txt,
# LICENSE.txt and NOTICE.txt, packed as a .zip. Every file gets the same bytes in every build:
# the gzip files carry no name or time, and the packages take their file times from
# SOURCE_DATE_EPOCH, else the release date.
include(GNUInstallDirs)

# Folders that the install makes are rwxr-xr-x whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The same for the packages' folders, and the .zip's times in UTC.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/before-packing.cmake)
# The same script again after packing: the packages' own headers made independent of the
# packer's umask and user and group IDs.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/before-packing.cmake)
# Without SOURCE_DATE_EPOCH the packages' file times are the release date, the time that the
# Windows link stamps then (cmake/fixed-link-time, which holds it), so a plain cpack gives the
# same bytes twice too.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/fixed-link-time release_epoch
     REGEX "^SOURCE_DATE_EPOCH=")
string(REGEX REPLACE ".*:-([0-9]+).*" "\\1" CPACK_TAVRIX_RELEASE_EPOCH "${release_epoch}")

set(tavrix_maintainer "The Tavrix developers <developers@tavrix.invalid>")
set(CPACK_PACKAGE_NAME tavrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tavrix developers")
set(CPACK_PACKAGE_CONTACT ${tavrix_maintainer})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Dotted IP address to integer converter")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavrix turns an IPv4 address in dotted form, such as 192.168.0.1, into the
32-bit unsigned integer that it stands for (3232235521) and prints that number
alone on standard output, so that a script can capture it. Each of the four
fields is read leniently: blanks in front, a sign, an exponent, or a
hexadecimal, octal or binary integer written with &H, &O or &B.")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  # One folder, as the .zip holds it, whatever the prefix.
  set(tavrix_folder "Tavrix-${PROJECT_VERSION}-win32")
  install(TARGETS tavrix_exe RUNTIME DESTINATION ${tavrix_folder})
  # Text files for Windows: CR LF line ends.
  configure_file(${CMAKE_SOURCE_DIR}/doc/readme-win32.txt.in ${CMAKE_BINARY_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt
                 @ONLY NEWLINE_STYLE CRLF)
  # The run-times that the static Tavrix.exe holds, with their licences.
  configure_file(${CMAKE_SOURCE_DIR}/doc/notice-win32.txt ${CMAKE_BINARY_DIR}/NOTICE.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt
                ${CMAKE_BINARY_DIR}/NOTICE.txt
          DESTINATION ${tavrix_folder})
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${tavrix_folder})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES OFF)
else()
  if(TARGET tavrix)
    install(TARGETS tavrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # The strip that `cmake --install --strip` and cpack run has its status ignored, so a strip
    # that cannot read the tool would leave it unstripped, silently; it is run again here, and a
    # failure ends the install.
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        set(tool \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tavrix\")
        execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${tool}\" RESULT_VARIABLE status
                        ERROR_VARIABLE complaint)
        if(NOT status EQUAL 0)
          message(FATAL_ERROR \"${CMAKE_STRIP} could not strip \${tool}: \${complaint}\")
        endif()
      endif()")
  endif()

  # The licence as a machine-readable copyright file: its permission text, indented, with "."
  # for each empty line.
  # A static tool holds parts of the C library and of GCC's run-time: the copyright file names
  # them and their licences.
  set(tavrix_link_options "")
  if(TARGET tavrix)
    get_target_property(tavrix_link_options tavrix LINK_OPTIONS)
  endif()
  set(tavrix_static OFF)
  if("-static-pie" IN_LIST tavrix_link_options OR "-static" IN_LIST tavrix_link_options)
    set(tavrix_static ON)
  endif()
  set(runtime_comment "")
  if(tavrix_static)
    string(CONCAT runtime_comment
      "Comment: usr/bin/tavrix is linked statically, so it also holds parts of the GNU C\n"
      " Library (glibc), under the GNU Lesser General Public License 2.1 or later and the other\n"
      " free licences that the copyright file of libc6 lists, and of GCC's run-time libraries\n"
      " libstdc++ and libgcc, under the GNU General Public License 3 or later with the GCC\n"
      " Runtime Library Exception 3.1, which lets a program that holds them be distributed\n"
      " under its own terms. The Static-Built-Using field names their Debian source packages\n"
      " and versions. The licences are in /usr/share/common-licenses/LGPL-2.1 and\n"
      " /usr/share/common-licenses/GPL-3, the exception in /usr/share/doc/libstdc++6/copyright.\n")
  endif()
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
  string(FIND "${licence}" "Permission is hereby granted" permission_start)
  string(SUBSTRING "${licence}" ${permission_start} -1 permission)
  string(STRIP "${permission}" permission)
  string(REPLACE "\n\n" "\n.\n" permission "${permission}")
  string(REPLACE "\n" "\n " permission "${permission}")
  set(tavrix_copyright ${CMAKE_BINARY_DIR}/doc/copyright)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
  string(CONCAT copyright_text
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Tavrix\n"
    "Upstream-Contact: ${tavrix_maintainer}\n"
    "Source: ${TAVRIX_WEB_ADDRESS}\n"
    "${runtime_comment}"
    "\n"
    "Files: *\n"
    "Copyright: 2026 the Tavrix developers\n"
    "License: Expat\n"
    " ${permission}\n")
  file(CONFIGURE OUTPUT ${tavrix_copyright} CONTENT "${copyright_text}" @ONLY)

  # The man page and the changelog, compressed as Debian wants them: the most, and with no name
  # or time stamp in the gzip header. They are made when the build is configured, so that the
  # install and cpack work from any build, one of the tool alone included.
  find_program(TAVRIX_GZIP gzip REQUIRED)
  foreach(document tavrix.1 changelog)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${CMAKE_SOURCE_DIR}/doc/${document})
    execute_process(COMMAND ${TAVRIX_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/doc/${document}
                    OUTPUT_FILE ${CMAKE_BINARY_DIR}/doc/${document}.gz
                    RESULT_VARIABLE gzip_status)
    if(NOT gzip_status EQUAL 0)
      message(FATAL_ERROR "gzip failed on doc/${document}: ${gzip_status}")
    endif()
  endforeach()

  install(FILES ${CMAKE_BINARY_DIR}/doc/tavrix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${tavrix_copyright} ${CMAKE_BINARY_DIR}/doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tavrix)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${tavrix_maintainer})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TAVRIX_WEB_ADDRESS})
  # A static tool depends on nothing. Otherwise dpkg-shlibdeps reads the shared libraries'
  # packages and versions from the binary; without dpkg-dev they are named without versions.
  find_program(TAVRIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(tavrix_static)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    # The static link is deliberate (it halves the start-up time); lintian is told so. The
    # overrides are the ones that this machine's lintian needs, else those of the newest lintian;
    # an override that the running lintian does not need is itself a complaint. Lintian before
    # 2.143 takes a static PIE ("pie executable" to file(1)) for a shared library, as its check
    # of static programs says, and before 2.122 (Debian 12's) it does not know the
    # Static-Built-Using field. They are Debian's alone: they go into the .deb, through a
    # component of their own that a plain `cmake --install` leaves out.
    set(tavrix_overrides ${CMAKE_BINARY_DIR}/doc/lintian-overrides)
    set(overrides_file ${CMAKE_SOURCE_DIR}/doc/lintian-overrides)
    set(lintian_static_check /usr/share/lintian/lib/Lintian/Check/Binaries/Static.pm)
    if(EXISTS ${lintian_static_check})
      # Another lintian configures the build again.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${lintian_static_check})
      file(STRINGS ${lintian_static_check} pie_as_library REGEX "pie executable")
      if(pie_as_library)
        set(overrides_file ${CMAKE_SOURCE_DIR}/doc/lintian-overrides-pie-as-library)
      endif()
    endif()
    file(READ ${overrides_file} overrides)
    set(lintian_fields /usr/share/lintian/data/fields/binary-fields)
    if(EXISTS ${lintian_fields})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${lintian_fields})
      file(STRINGS ${lintian_fields} knows_built_using REGEX "^Static-Built-Using$")
      if(NOT knows_built_using)
        file(READ ${CMAKE_SOURCE_DIR}/doc/lintian-overrides-built-using older_overrides)
        string(APPEND overrides "${older_overrides}")
      endif()
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${CMAKE_SOURCE_DIR}/doc/lintian-overrides
                 ${CMAKE_SOURCE_DIR}/doc/lintian-overrides-pie-as-library
                 ${CMAKE_SOURCE_DIR}/doc/lintian-overrides-built-using)
    file(CONFIGURE OUTPUT ${tavrix_overrides} CONTENT "${overrides}" @ONLY)
    install(FILES ${tavrix_overrides} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME tavrix COMPONENT debian EXCLUDE_FROM_ALL)
    set(CPACK_INSTALL_CMAKE_PROJECTS
        "${CMAKE_BINARY_DIR};tavrix;ALL;/" "${CMAKE_BINARY_DIR};tavrix;debian;/")
    # Debian names the source packages of what a static program holds in Static-Built-Using:
    # the C library and GCC's C++ run-time, found by the files that the compiler links.
    set(built_using "")
    find_program(TAVRIX_DPKG_QUERY dpkg-query)
    if(TAVRIX_DPKG_QUERY)
      foreach(archive libc.a libstdc++.a)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${archive}
                        OUTPUT_VARIABLE archive_path OUTPUT_STRIP_TRAILING_WHITESPACE)
        file(REAL_PATH "${archive_path}" archive_path)
        execute_process(COMMAND ${TAVRIX_DPKG_QUERY} --search ${archive_path}
                        OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
        string(REGEX REPLACE "^([^:, ]+).*" "\\1" owner "${owner}")
        if(status EQUAL 0)
          execute_process(
            COMMAND ${TAVRIX_DPKG_QUERY} -W "-f=\${source:Package} (= \${source:Version})"
                    ${owner}
            OUTPUT_VARIABLE source RESULT_VARIABLE status ERROR_QUIET)
          if(status EQUAL 0 AND NOT source IN_LIST built_using)
            list(APPEND built_using "${source}")
          endif()
        endif()
      endforeach()
    endif()
    if(built_using)
      list(JOIN built_using ", " built_using)
      # CPack has no variable for the field: it follows the Homepage field's line.
      string(APPEND CPACK_DEBIAN_PACKAGE_HOMEPAGE "\nStatic-Built-Using: ${built_using}")
    endif()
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
             COMMAND ${Python3_EXECUTABLE} ${tavrix_package_check} zip
                     --build ${CMAKE_BINARY_DIR} --scratch ${tavrix_package_scratch}/zip
                     --version ${PROJECT_VERSION} --source ${CMAKE_SOURCE_DIR}
                     --wine-run ${CMAKE_SOURCE_DIR}/tests/win32/wine-run)
    # It runs the zip's Tavrix.exe in the build's wine prefix, made once by the wine tests.
    set_tests_properties(packaging.zip PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)
  else()
    add_test(NAME packaging.man_page
             COMMAND ${Python3_EXECUTABLE} ${tavrix_package_check} man
                     --page ${CMAKE_SOURCE_DIR}/doc/tavrix.1 --version ${PROJECT_VERSION})
    add_test(NAME packaging.install
             COMMAND ${Python3_EXECUTABLE} ${tavrix_package_check} install
                     --build ${CMAKE_BINARY_DIR} --scratch ${tavrix_package_scratch}/install)
    # lintian says nothing at all about the hardened tool that ships.
    set(hardened "")
    if(TAVRIX_HARDENING AND NOT TAVRIX_SANITIZE AND NOT TAVRIX_FUZZ)
      set(hardened --hardened)
    endif()
    add_test(NAME packaging.deb
             COMMAND ${Python3_EXECUTABLE} ${tavrix_package_check} deb
                     --build ${CMAKE_BINARY_DIR} --scratch ${tavrix_package_scratch}/deb
                     --version ${PROJECT_VERSION} ${hardened})
    # Both run the build's install script, which writes its manifest into the build directory.
    set_tests_properties(packaging.install packaging.deb PROPERTIES RESOURCE_LOCK tavrix_install)
  endif()

  # Two builds of the tree in two other folders give the same tool and package. The native one
  # runs in the plain native build only: it builds a configuration of its own whatever this
  # one is.
  if(WIN32 OR NOT (TAVRIX_SANITIZE OR TAVRIX_FUZZ))
    if(WIN32)
      set(preset win32)
    else()
      set(preset native)
    endif()
    add_test(NAME packaging.reproducible
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/packaging/reproducible_test.py
                     ${preset} --source ${CMAKE_SOURCE_DIR} --version ${PROJECT_VERSION}
                     --scratch ${tavrix_package_scratch}/reproducible)
    set_tests_properties(packaging.reproducible PROPERTIES TIMEOUT 600)
  endif()
endif()
