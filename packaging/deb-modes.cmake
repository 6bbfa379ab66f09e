# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Run by CPack after it has made the Debian package. The three members of a .deb (an ar archive
# of debian-binary, control.tar.* and data.tar.*) carry in their headers the modes of the files
# CPack wrote them from, and so the umask of whoever ran it (-rw-rw-r-- under 002). Each
# member's mode is set to 100644, as dpkg-deb writes it, so that the same files make the same
# package under any umask. The other fields are CPack's: owner and group 0, and the time of
# SOURCE_DATE_EPOCH where it is set.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(mode_file "${CPACK_TEMPORARY_DIRECTORY}/ar-member-mode")
file(WRITE "${mode_file}" "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "deb-modes.cmake: ${package} is not an ar archive")
  endif()
  file(SIZE "${package}" size)
  # A member's header: name (16 bytes), time (12), owner (6), group (6), mode (8), size (10),
  # then a back quote and a line end; its data follow, padded to an even length.
  set(offset 8)
  while(offset LESS size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(LENGTH "${header}" length)
    string(SUBSTRING "${header}" 58 2 header_end)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT length EQUAL 60 OR NOT header_end STREQUAL "`\n" OR NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "deb-modes.cmake: a damaged member header at ${offset} in ${package}")
    endif()
    math(EXPR mode_at "${offset} + 40")
    execute_process(COMMAND dd "of=${package}" bs=1 seek=${mode_at} count=8 conv=notrunc
                            status=none
                    INPUT_FILE "${mode_file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "deb-modes.cmake: dd into ${package}: ${failed}")
    endif()
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
