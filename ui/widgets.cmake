# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# The shadowed label, the message box with the timed wait, the name dialog, and where the game's
# small windows appear.
if(NOT TARGET glimmet_ui)
  add_library(glimmet_ui STATIC)
endif()
target_sources(glimmet_ui PRIVATE
  Label3D.h Label3D.cpp
  RadioGroup.h RadioGroup.cpp
  Message.h Message.cpp Message.ui
  InputStr.h InputStr.cpp InputStr.ui
  WindowPlacement.h WindowPlacement.cpp
  WindowTitleBar.h WindowTitleBar.cpp
  GameLanguage.h GameLanguage.cpp)
target_include_directories(glimmet_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(glimmet_ui PUBLIC Qt6::Widgets)
