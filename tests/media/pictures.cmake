# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# The picture loader and control, and the pictures the build draws for the game.
add_executable(tst_pictures ${CMAKE_CURRENT_LIST_DIR}/tst_pictures.cpp)
target_link_libraries(tst_pictures PRIVATE glimmet_pictures Qt6::Test ZLIB::ZLIB)
target_compile_definitions(tst_pictures PRIVATE
  GLIMMET_RUN_DIR="${GLIMMET_RUN_DIR}"
  GLIMMET_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  GLIMMET_ARTWORK_DIR="${CMAKE_BINARY_DIR}/artwork")
add_dependencies(tst_pictures glimmet_artwork_files)
add_test(NAME media_pictures COMMAND tst_pictures)
set_tests_properties(media_pictures PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
