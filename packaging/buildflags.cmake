# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# How the game is compiled wherever it is packaged.
#
# Debian's build flags, for a build that brings none of its own: the hardening Debian builds its
# packages with (stack protector, fortified libc calls, read-only relocations bound at start; on
# Debian 13 also stack clash and control-flow protection), as dpkg-buildflags gives them with
# hardening=+all (or with the DEB_BUILD_MAINT_OPTIONS of the environment). Its -O and -g are left
# out: the build type says how far to optimise and whether to keep debug information. A build
# given its own flags is left as it is: one given CXXFLAGS (dpkg-buildpackage hands its flags to
# CMake so), the sanitizer and fuzzing presets (CMAKE_CXX_FLAGS), a debug build, a cross-build,
# a compiler other than GCC.
find_program(GLIMMET_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(GLIMMET_DPKG_BUILDFLAGS)
if(GLIMMET_DPKG_BUILDFLAGS AND "${CMAKE_CXX_FLAGS}" STREQUAL "" AND NOT CMAKE_CROSSCOMPILING
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
  set(maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
  if(maint_options STREQUAL "")
    set(maint_options "hardening=+all")
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    # Run in the source folder: the file-prefix map it gives names that folder.
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env "DEB_BUILD_MAINT_OPTIONS=${maint_options}"
              "${GLIMMET_DPKG_BUILDFLAGS}" --get ${kind}
      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind}: ${failed}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
    set(dpkg_${kind} ${flags})
  endforeach()
  add_compile_options(${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS})
  add_link_options(${dpkg_LDFLAGS})
  string(JOIN " " shown ${dpkg_CPPFLAGS} ${dpkg_CXXFLAGS} ${dpkg_LDFLAGS})
  message(STATUS "Debian's build flags (${maint_options}): ${shown}")
endif()

# The build's own folders leave no trace in what it makes (in the debug information, and with it
# the ELF build ids of the stripped files; in the file names of assertions): a build in another
# folder makes the same bytes. The build folder's map comes last, so that it wins for the files
# below it when it lies inside the source folder.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
