# The music cues, and the synthesizer that plays them. The game itself links only the cues and
# loads the synthesizer as a module at its first tune; tests, benchmarks and fuzzers link the
# synthesizer directly.
add_library(glimmet_cues STATIC
  MidiPlayer.h
  MusicCues.h MusicCues.cpp
  LazyMidiPlayer.h LazyMidiPlayer.cpp)
target_include_directories(glimmet_cues PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(glimmet_cues PUBLIC Qt6::Core glimmet_settings)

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
