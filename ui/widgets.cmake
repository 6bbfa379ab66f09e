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
  SpinEdit.h SpinEdit.cpp
  Message.h Message.cpp Message.ui
  InputStr.h InputStr.cpp InputStr.ui
  GameLanguage.h GameLanguage.cpp)
target_link_libraries(glimmet_ui PUBLIC glimmet_platform Qt6::Widgets)
