# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# The gamepads: SDL2's game-controller layer and its database of pads, behind one QtCore class.
# Included by the top CMakeLists.txt; everything it needs is found here. Its files are included
# as "platform/...", from the folder above this one.
# GLOBAL: the tests attach SDL's virtual pads, so they link SDL too.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2>=2.26)

add_library(glimmet_gamepad STATIC
    Gamepad.cpp
    Gamepad.h
    GamepadAction.h
    GamepadBindings.h
    KeyRepeat.h
)
target_include_directories(glimmet_gamepad PUBLIC ${PROJECT_SOURCE_DIR})
# SDL's headers only: the library is loaded when the pads are first looked for (Gamepad.cpp).
target_include_directories(glimmet_gamepad PRIVATE
                           $<TARGET_PROPERTY:PkgConfig::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_options(glimmet_gamepad PRIVATE
                       $<TARGET_PROPERTY:PkgConfig::SDL2,INTERFACE_COMPILE_OPTIONS>)
target_link_libraries(glimmet_gamepad PUBLIC Qt6::Core)
set_target_properties(glimmet_gamepad PROPERTIES AUTOMOC ON)
