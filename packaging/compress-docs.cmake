# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Run by CPack after the install into the package's folder, before the package is made: the
# manual page and the changelog compressed as Debian has them, with gzip -9n (the best
# compression, no name or time stamp in the header, so that the same files make the same bytes).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
# The files installed: CPack's folder of the package, with the prefix it installs to.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
foreach(file share/man/man6/glimmet.6 share/doc/glimmet/changelog)
  if(NOT EXISTS "${root}/${file}")
    message(FATAL_ERROR "compress-docs.cmake: ${root}/${file} is not installed")
  endif()
  execute_process(COMMAND gzip -9nf "${root}/${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "compress-docs.cmake: gzip ${root}/${file}: ${failed}")
  endif()
endforeach()
