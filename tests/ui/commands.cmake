# The window's output panel and its commands: Generate, Use Size, Load, Save,
# the project file named on the command line, undo and redo, the keys of Save
# and Load, and dropped project files.
serivox_add_ui_test(test_ui_commands SOURCES
    main_window_fixture.h commands_window.h
    test_output_panel.cpp
    test_generate_window.cpp
    test_foreign_project.cpp
    test_use_size.cpp
    test_load_save_window.cpp
    test_window_changes.cpp
    test_undo_window.cpp
    test_keys_and_drops.cpp
    test_startup_file.cpp
    test_recent_projects.cpp
    test_window_export.cpp
    LIBS serivox_window serivox_core)

# The Preview window, with its screenshots; and what screen readers and
# keyboard users find in every window.
serivox_add_ui_test(test_ui_preview SOURCES
    main_window_fixture.h preview_fixture.h
    test_preview_window.cpp
    test_preview_settings.cpp
    test_preview_placement.cpp
    test_accessibility.cpp
    LIBS serivox_window serivox_core)

# Text projects in the window: Load and Save of both kinds, drops, the file
# named on the command line, and the dialogs' entries.
serivox_add_ui_test(test_ui_text_projects SOURCES
    main_window_fixture.h commands_window.h
    test_text_project_window.cpp
    LIBS serivox_window serivox_core)
