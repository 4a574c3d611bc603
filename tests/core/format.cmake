serivox_add_test(test_format
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/test_format_column_store.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_format_exports.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_format_integer_rules.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_format_refusals.cpp
        ${CMAKE_CURRENT_LIST_DIR}/test_format_x_range.cpp
    LIBS serivox_generate)
