# Project files: the archive, loading and saving.
serivox_add_test(test_project
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/test_project_archive.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_project_file.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_project_integer_block.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_project_save.cpp
    LIBS serivox_projectfile)
# Memory of loading, counted through operator new: a program of its own.
serivox_add_test(test_project_memory
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_project_memory.cpp
    LIBS serivox_projectfile)
# Text projects: reading, writing, faults, and the round trips with .svx.
serivox_add_test(test_project_text
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/test_project_text.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_project_text_integers.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_project_text_round_trip.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_project_text_pieces.cpp
    LIBS serivox_projectfile)
target_compile_definitions(test_project_text PRIVATE
    SERIVOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
