serivox_add_test(test_model
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_model.cpp ${CMAKE_CURRENT_LIST_DIR}/test_model_text.cpp
    LIBS serivox_model)
