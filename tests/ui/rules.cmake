# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# The rules window, and the rules text it shows. The RTF reader's own suite is in rtf/tests/.
set(GLIMMET_MANUAL_SOURCE "${PROJECT_SOURCE_DIR}/assets/Manual.rtf")

add_executable(tst_rules_form tst_rules_form.cpp)
target_link_libraries(tst_rules_form PRIVATE glimmet_rules glimmet_game Qt6::Test)
target_compile_definitions(tst_rules_form PRIVATE MANUAL_RTF="${GLIMMET_MANUAL_SOURCE}"
                           MANUAL_EN_RTF="${PROJECT_SOURCE_DIR}/assets/Manual.en.rtf")
# ShowRules reads Manual.rtf beside the executable: the test gets a folder of its own.
set_target_properties(tst_rules_form PROPERTIES
                      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/rulesform")
add_test(NAME ui_rules_form COMMAND tst_rules_form)
set_tests_properties(ui_rules_form PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# The committed Manual.rtf is what its source text gives.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_Interpreter_FOUND)
  add_test(NAME ui_manual_up_to_date
           COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/assets/make_manual.py" --check)
endif()
