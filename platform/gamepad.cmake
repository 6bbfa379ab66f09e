# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# The gamepads: SDL2's game-controller layer and its database of pads, behind one QtCore class.
# Included by the top CMakeLists.txt; everything it needs is found here. Its files are included
# as "platform/...", from the folder above this one.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core)
find_package(PkgConfig REQUIRED)
# GLOBAL: the tests attach SDL's virtual pads, so they link SDL too.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2>=2.26)

add_library(glimmet_gamepad STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Gamepad.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Gamepad.h
    ${CMAKE_CURRENT_LIST_DIR}/GamepadAction.h
    ${CMAKE_CURRENT_LIST_DIR}/GamepadBindings.h
    ${CMAKE_CURRENT_LIST_DIR}/KeyRepeat.h
)
get_filename_component(glimmet_gamepad_root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
target_include_directories(glimmet_gamepad PUBLIC ${glimmet_gamepad_root})
target_link_libraries(glimmet_gamepad PUBLIC Qt6::Core PRIVATE PkgConfig::SDL2)
set_target_properties(glimmet_gamepad PROPERTIES AUTOMOC ON)
