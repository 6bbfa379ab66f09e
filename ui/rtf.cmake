# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# The rich-text reader (no widgets) and the rules window built on it.
add_library(glimmet_rtf STATIC RtfReader.cpp RtfReader.h RtfDocument.cpp RtfDocument.h
            RtfEncoding.cpp RtfEncoding.h)
target_include_directories(glimmet_rtf PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(glimmet_rtf PUBLIC Qt6::Gui)

add_library(glimmet_rules STATIC Pravidla.cpp Pravidla.h Pravidla.ui)
target_link_libraries(glimmet_rules PUBLIC Qt6::Widgets glimmet_rtf glimmet_ui PRIVATE glimmet_files)
