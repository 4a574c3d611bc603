# The bottom of the core on its own: descriptors and safe file replacement.
serivox_add_test(test_archive
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_archive_descriptor.cpp
            ${CMAKE_CURRENT_LIST_DIR}/test_archive_file_replacement.cpp
    LIBS serivox_archive)
