# cmake -DSOURCE_DIR=<src> -P check_includes.cmake
# Fails with a list of the includes that reach a layer above their own.
cmake_minimum_required(VERSION 3.25)

# Each folder and the folders it may include from (itself included).
set(allowed_archive     archive)
set(allowed_model       model archive)
set(allowed_expr        expr model archive)
set(allowed_format      format model archive)
set(allowed_generate    generate format expr model archive)
set(allowed_projectfile projectfile model archive)
set(allowed_cli         cli projectfile generate format expr model archive)
set(allowed_ui_framework ui/framework)
set(allowed_ui_platform  ui/platform ui/framework model)
# The help texts name the formats of the format table.
set(allowed_ui_resources ui/resources ui/framework format model archive)
# The window: the document below the views, the views below the window.
set(allowed_ui_document  ui/document projectfile model archive)
set(allowed_ui_views     ui/views ui/document ui/resources ui/framework ui/platform generate
    format expr model archive)
set(allowed_ui ui ui/views ui/document ui/resources ui/framework ui/platform projectfile generate
    format expr model archive)
set(core archive model expr format generate projectfile)

set(faults "")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(file ${files})
    if(file MATCHES "^ui/(framework|platform|resources|document|views)/")
        string(REGEX REPLACE "^ui/([a-z]+)/.*" "ui_\\1" layer ${file})
    else()
        string(REGEX REPLACE "/.*" "" layer ${file})
    endif()
    if(NOT DEFINED allowed_${layer})
        continue()  # a file directly in src/
    endif()
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^#include [\"<]")
    foreach(line ${includes})
        if(line MATCHES "^#include <Q" AND layer IN_LIST core)
            list(APPEND faults "${file}: ${line} (the core has no Qt)")
        endif()
        if(NOT line MATCHES "^#include \"([a-z_]+(/[a-z_]+)?)/[^/\"]+\"")
            continue()
        endif()
        set(target ${CMAKE_MATCH_1})
        if(NOT target MATCHES "^ui/(framework|platform|resources|document|views)$")
            string(REGEX REPLACE "/.*" "" target ${target})
        endif()
        if(NOT target IN_LIST allowed_${layer})
            list(APPEND faults "${file}: ${line}")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Includes that reach a layer above their own:\n  ${text}")
endif()
message(STATUS "Every include stays within its layer")
