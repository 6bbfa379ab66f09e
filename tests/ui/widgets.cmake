# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# The shadowed label, the message box with its waits, the name dialog and the radio groups' frames;
# all run offscreen.
foreach(unit label3d message inputstr radiogroup)
  add_executable(tst_${unit} tst_${unit}.cpp)
  target_link_libraries(tst_${unit} PRIVATE glimmet_ui Qt6::Test)
  add_test(NAME ui_${unit} COMMAND tst_${unit})
  set_tests_properties(ui_${unit} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()
# The message box test waits several seconds on purpose (the sleeping waits are timed).
set_tests_properties(ui_message PROPERTIES TIMEOUT 60)
