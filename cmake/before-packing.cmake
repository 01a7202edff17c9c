# Run by cpack twice, so that a package does not depend on the machine or the user that packs it.
#
# Before it packs (CPACK_PRE_BUILD_SCRIPTS), on its staging folder: folders are rwxr-xr-x whatever
# the umask, the .zip, which records file times in local time, writes them as UTC whatever the
# time zone, and without SOURCE_DATE_EPOCH the file times are the release date.
#
# After it packs (CPACK_POST_BUILD_SCRIPTS, when CPACK_PACKAGE_FILES names the packages), on the
# packages themselves, whose headers take what CPack cannot be told: the .deb's ar members are
# rw-r--r-- (CPack gives them the packer's umask), and the .zip's Unix extra fields name user and
# group 0 (CPack writes the packer's IDs; the .deb's own archives already say root).
if(NOT DEFINED CPACK_PACKAGE_FILES)
  file(CHMOD_RECURSE ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE
       OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(ENV{TZ} UTC0)
  if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_TAVRIX_RELEASE_EPOCH})
  endif()
  return()
endif()

find_program(TAVRIX_DD dd REQUIRED)

# Writes the bytes of the file `bytes` (or `count` zero bytes) into `file` at byte `offset`.
function(overwrite file offset)
  cmake_parse_arguments(O "" "FROM;ZEROS" "" ${ARGN})
  if(O_FROM)
    set(source if=${O_FROM})
  else()
    set(source if=/dev/zero count=${O_ZEROS})
  endif()
  execute_process(COMMAND ${TAVRIX_DD} ${source} of=${file} bs=1 seek=${offset} conv=notrunc
                          status=none
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not rewrite ${file} at ${offset}")
  endif()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    # An ar archive: "!<arch>\n", then each member's 60-byte header (name 16, time 12, user 6,
    # group 6, mode 8, size 10, "`\n") and its data, padded to an even length.
    set(mode_file ${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode)
    file(WRITE ${mode_file} "100644  ")
    file(SIZE ${package} size)
    set(offset 8)
    while(offset LESS size)
      file(READ ${package} header OFFSET ${offset} LIMIT 60)
      if(NOT header MATCHES "`\n$")
        message(FATAL_ERROR "${package}: no ar member header at ${offset}")
      endif()
      string(SUBSTRING "${header}" 48 10 member_size)
      string(STRIP "${member_size}" member_size)
      math(EXPR mode_offset "${offset} + 40")
      overwrite(${package} ${mode_offset} FROM ${mode_file})
      math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
    file(REMOVE ${mode_file})
  elseif(package MATCHES "\\.zip$")
    # Each Info-ZIP Unix extra field (ID 0x7875, 11 bytes: version 1, a 4-byte user ID, a 4-byte
    # group ID), in the local headers and the central directory alike.
    file(READ ${package} hex HEX)
    set(consumed 0)
    while(TRUE)
      string(FIND "${hex}" "75780b000104" found)
      if(found EQUAL -1)
        break()
      endif()
      math(EXPR odd "${found} % 2")
      math(EXPR skip "${found} + 1")
      math(EXPR group_size "${found} + 20")
      string(SUBSTRING "${hex}" ${group_size} 2 group_size)
      if(odd EQUAL 0 AND group_size STREQUAL "04")
        math(EXPR field "(${consumed} + ${found}) / 2")
        math(EXPR user "${field} + 6")
        math(EXPR group "${field} + 11")
        overwrite(${package} ${user} ZEROS 4)
        overwrite(${package} ${group} ZEROS 4)
        math(EXPR skip "${found} + 30")
      endif()
      string(SUBSTRING "${hex}" ${skip} -1 hex)
      math(EXPR consumed "${consumed} + ${skip}")
    endwhile()
  endif()
endforeach()
