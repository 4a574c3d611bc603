serivox_add_test(test_generate
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_accuracy.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_c_header.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_c_placement.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_encoders.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_files.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_fit.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_formula_check.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_formula_check_cache.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_presets.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_output.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_output_descriptor.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_output_room.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_run.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_run_files.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_run_line.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_run_sizing.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_generate_summary.cpp
    LIBS serivox_generate)
serivox_add_test(test_generate_parallel
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_generate_parallel.cpp
            ${CMAKE_CURRENT_LIST_DIR}/test_generate_failures.cpp
    LIBS serivox_generate serivox_test_reference_run)
