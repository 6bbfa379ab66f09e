# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# The picture control and the loader of the game's compressed picture files.
add_library(glimmet_pictures STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ZLBImage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZLBImage.h
    ${CMAKE_CURRENT_LIST_DIR}/ZLBImageLoader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZLBImageLoader.h
    ${CMAKE_CURRENT_LIST_DIR}/PicturePrefetch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PicturePrefetch.h)
target_include_directories(glimmet_pictures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(glimmet_pictures PUBLIC Qt6::Widgets glimmet_game PRIVATE ZLIB::ZLIB glimmet_files)
