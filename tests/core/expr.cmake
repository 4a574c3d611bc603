serivox_add_test(test_expr
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_expr.cpp
            ${CMAKE_CURRENT_LIST_DIR}/test_expr_functions.cpp
            ${CMAKE_CURRENT_LIST_DIR}/test_expr_references.cpp
            ${CMAKE_CURRENT_LIST_DIR}/test_expr_writing_aids.cpp
    LIBS serivox_expr)
serivox_add_test(test_expr_program
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_expr_program.cpp
    LIBS serivox_expr)
