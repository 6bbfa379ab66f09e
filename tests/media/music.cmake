# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# The music cues against a fake device, and the device on the real synthesizer.
add_executable(tst_music_cues
  ${CMAKE_CURRENT_LIST_DIR}/tst_music_cues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FakeMidiPlayer.h)
target_link_libraries(tst_music_cues PRIVATE glimmet_music Qt6::Test)
add_test(NAME media_music_cues COMMAND tst_music_cues)

# The cues in a process with too little memory for a tune.
add_executable(music_memory_probe ${CMAKE_CURRENT_LIST_DIR}/music_memory_probe.cpp)
target_link_libraries(music_memory_probe PRIVATE glimmet_music)

add_executable(tst_music_synth ${CMAKE_CURRENT_LIST_DIR}/tst_music_synth.cpp)
target_link_libraries(tst_music_synth PRIVATE glimmet_music glimmet_test_loudness Qt6::Test)
target_compile_definitions(tst_music_synth PRIVATE GLIMMET_RUN_DIR="${GLIMMET_RUN_DIR}"
  GLIMMET_GM_SOUNDFONT="${GLIMMET_GM_SOUNDFONT}"
  MUSIC_MEMORY_PROBE="$<TARGET_FILE:music_memory_probe>")
add_dependencies(tst_music_synth glimmet_tunes_files glimmet_synth music_memory_probe)
if(TARGET glimmet_soundfont_file)
  add_dependencies(tst_music_synth glimmet_soundfont_file)
endif()
if(TARGET glimmet_rendered_tunes)
  add_dependencies(tst_music_synth glimmet_rendered_tunes)
endif()
add_test(NAME media_music_synth COMMAND tst_music_synth)

# The game's music device: renderings of its own tunes, the synthesizer for the rest.
add_executable(tst_tune_player ${CMAKE_CURRENT_LIST_DIR}/tst_tune_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FakeMidiPlayer.h)
target_link_libraries(tst_tune_player PRIVATE glimmet_cues Qt6::Test)
add_test(NAME media_tune_player COMMAND tst_tune_player)
