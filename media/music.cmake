# The music cues and the synthesizer that plays them.
add_library(glimmet_music STATIC
  MidiPlayer.h
  MusicCues.h MusicCues.cpp
  FluidSynthPlayer.h FluidSynthPlayer.cpp)
target_include_directories(glimmet_music PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(glimmet_music
  PUBLIC Qt6::Core glimmet_settings
  PRIVATE PkgConfig::FLUIDSYNTH)
