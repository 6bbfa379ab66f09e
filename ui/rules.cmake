# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# The rules window, built on the RTF reader (rtf/).
add_library(glimmet_rules STATIC Pravidla.cpp Pravidla.h Pravidla.ui)
target_link_libraries(glimmet_rules PUBLIC Qt6::Widgets glimmet_rtf glimmet_ui PRIVATE glimmet_files)
