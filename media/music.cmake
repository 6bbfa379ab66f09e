# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# The music cues, and the synthesizer that plays them. The game itself links only the cues and
# loads the synthesizer as a module at its first tune; tests, benchmarks and fuzzers link the
# synthesizer directly.
add_library(glimmet_cues STATIC
  MidiPlayer.h
  MusicCues.h MusicCues.cpp
  LazyMidiPlayer.h LazyMidiPlayer.cpp
  RenderedTune.h RenderedTune.cpp
  PcmOutput.h
  TunePlayer.h TunePlayer.cpp)
target_include_directories(glimmet_cues PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(glimmet_cues PUBLIC Qt6::Core glimmet_settings PRIVATE glimmet_files ZLIB::ZLIB)

# The output of the rendered tunes to the sound server, a module loaded at the first of them.
pkg_check_modules(PULSE IMPORTED_TARGET libpulse)
if(PULSE_FOUND)
  add_library(glimmet_pcm MODULE PulsePcmOutput.cpp PcmOutput.h)
  target_include_directories(glimmet_pcm PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(glimmet_pcm PRIVATE Qt6::Core glimmet_files PkgConfig::PULSE)
  set_target_properties(glimmet_pcm PROPERTIES
    PREFIX "lib" OUTPUT_NAME glimmet_pcm LIBRARY_OUTPUT_DIRECTORY ${GLIMMET_RUN_DIR})
endif()

add_library(glimmet_music STATIC FluidSynthPlayer.h FluidSynthPlayer.cpp MidiPresets.h MidiPresets.cpp
  SoundFontKeys.h SoundFontKeys.cpp)
target_link_libraries(glimmet_music PUBLIC glimmet_cues PRIVATE PkgConfig::FLUIDSYNTH glimmet_files)

add_library(glimmet_synth MODULE SynthModule.cpp FluidSynthPlayer.h FluidSynthPlayer.cpp
  MidiPresets.h MidiPresets.cpp SoundFontKeys.h SoundFontKeys.cpp)
target_include_directories(glimmet_synth PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(glimmet_synth PRIVATE Qt6::Core glimmet_settings glimmet_files
  PkgConfig::FLUIDSYNTH)
set_target_properties(glimmet_synth PROPERTIES
  PREFIX "lib" OUTPUT_NAME glimmet_synth LIBRARY_OUTPUT_DIRECTORY ${GLIMMET_RUN_DIR})
