# The main window's start-up, formula display and panel, the help system and
# the small dialogs; and the screenshots of every window for people to look at.
serivox_add_ui_test(test_ui_main_window SOURCES
    main_window_fixture.h
    test_main_window_startup.cpp
    test_formula_panel.cpp
    test_integer_row.cpp
    test_help_dialogs.cpp
    test_splash.cpp
    test_formula_aids.cpp
    LIBS serivox_window serivox_core)
serivox_add_ui_test(test_ui_window_screenshots SOURCES
    test_window_screenshots.cpp
    LIBS serivox_window serivox_core)
# Escape in the text fields, the safe questions, and the small dialogs'
# keys.
serivox_add_ui_test(test_ui_field_keys SOURCES
    main_window_fixture.h
    test_field_escape.cpp
    test_field_marks.cpp
    test_shown_names.cpp
    test_run_line.cpp
    LIBS serivox_window serivox_core)
