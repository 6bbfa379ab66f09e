# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Where an installed game's files go under the prefix, as a system keeps its games: the
# executable on the PATH in games/, the files it reads (the same for every architecture) in
# share/games/glimmet, its music modules in lib/games/glimmet. The game finds the other two from
# its executable's folder (platform/Process.cpp), so the install can be moved as a whole. The
# build's run folder keeps all of them in one folder instead, and so does any copy of it.
set(GLIMMET_PROGRAM_DIR "games" CACHE STRING "Folder under the prefix for the executable")
set(GLIMMET_DATA_DIR "share/games/glimmet" CACHE STRING
    "Folder under the prefix for the game's pictures, tunes, SoundFont, rules and translation")
set(GLIMMET_MODULE_DIR "lib/games/glimmet" CACHE STRING
    "Folder under the prefix for the game's music modules")
foreach(dir GLIMMET_PROGRAM_DIR GLIMMET_DATA_DIR GLIMMET_MODULE_DIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} (${${dir}}) must be relative to the prefix")
  endif()
endforeach()
file(RELATIVE_PATH GLIMMET_DATA_FROM_PROGRAM "/prefix/${GLIMMET_PROGRAM_DIR}"
     "/prefix/${GLIMMET_DATA_DIR}")
file(RELATIVE_PATH GLIMMET_MODULES_FROM_PROGRAM "/prefix/${GLIMMET_PROGRAM_DIR}"
     "/prefix/${GLIMMET_MODULE_DIR}")
