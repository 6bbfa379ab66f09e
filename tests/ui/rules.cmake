# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# The rules window, and the rules text it shows. The RTF reader's own suite is in rtf/tests/.
set(GLIMMET_MANUAL_SOURCE "${PROJECT_SOURCE_DIR}/assets/Manual.rtf")

add_executable(tst_rulesform tst_rulesform.cpp)
target_link_libraries(tst_rulesform PRIVATE glimmet_rules Qt6::Test)
target_compile_definitions(tst_rulesform PRIVATE MANUAL_RTF="${GLIMMET_MANUAL_SOURCE}"
                           MANUAL_EN_RTF="${PROJECT_SOURCE_DIR}/assets/Manual.en.rtf")
# ShowRules reads Manual.rtf beside the executable: the test gets a folder of its own.
set_target_properties(tst_rulesform PROPERTIES
                      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/rulesform")
add_test(NAME tst_rulesform COMMAND tst_rulesform)
set_tests_properties(tst_rulesform PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# The committed Manual.rtf is what its source text gives.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME manual_rtf_up_to_date
           COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/assets/make_manual.py" --check)
endif()
