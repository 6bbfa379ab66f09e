# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Read by CPack before it makes a package. For the source release: in a git checkout it holds
# exactly the files git tracks (as they are in the working tree), copied into a folder of their
# own, so that nothing else lying in the tree (an .env, a Glimmet.ini of a game played there,
# logs, a build folder by another name) reaches the tarball. Outside a checkout (a tree
# unpacked from the tarball) CPack takes the tree without build folders, as
# CPACK_SOURCE_IGNORE_FILES says.
if(NOT CPACK_INSTALLED_DIRECTORIES)
  return()  # a binary package
endif()
find_program(git git)
if(NOT git)
  return()
endif()
execute_process(COMMAND "${git}" -C "${CPACK_GLIMMET_SOURCE_DIR}" rev-parse --show-toplevel
                OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                RESULT_VARIABLE not_a_checkout)
if(not_a_checkout OR NOT top STREQUAL CPACK_GLIMMET_SOURCE_DIR)
  return()
endif()
execute_process(COMMAND "${git}" -c core.quotePath=false -C "${CPACK_GLIMMET_SOURCE_DIR}" ls-files
                OUTPUT_VARIABLE tracked OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "git ls-files: ${failed}")
endif()
# One name a line; git quotes only names with a line end, a quote or a backslash in them, and a
# list item cannot hold a semicolon: the tree has none of these.
if(tracked MATCHES "(^|\n)\"" OR tracked MATCHES ";")
  message(FATAL_ERROR "git ls-files: a file name CPack cannot copy")
endif()
string(REPLACE "\n" ";" tracked "${tracked}")
file(REMOVE_RECURSE "${CPACK_GLIMMET_EXPORT_DIR}")
set(count 0)
foreach(file IN LISTS tracked)
  # A tracked file deleted in the working tree is not in the release.
  if(EXISTS "${CPACK_GLIMMET_SOURCE_DIR}/${file}" OR IS_SYMLINK "${CPACK_GLIMMET_SOURCE_DIR}/${file}")
    get_filename_component(folder "${file}" DIRECTORY)
    file(COPY "${CPACK_GLIMMET_SOURCE_DIR}/${file}"
         DESTINATION "${CPACK_GLIMMET_EXPORT_DIR}/${folder}")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
message(STATUS "The source release: the ${count} files git tracks")
set(CPACK_INSTALLED_DIRECTORIES "${CPACK_GLIMMET_EXPORT_DIR};/")
set(CPACK_IGNORE_FILES "")
