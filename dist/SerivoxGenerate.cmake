# serivox_generate(OUTPUT <file> PROJECT <project.svx | project.serivox.toml>
#                  [FORMAT <name>] [RANGE <start>:<end>[:<step>]]
#                  [WORKING_DIRECTORY <dir>] [FRAMES <variable>])
#
# Adds a custom command that runs serivox-gen on the project (a .svx or a
# text project, which serivox-gen tells apart by the name) and writes
# OUTPUT (relative to the current binary directory), replacing the file a
# previous build wrote. serivox-gen writes a dependency file beside it, so
# the command runs again when the project file or an input file of one of
# its file-input formulae changes, and only then. FORMAT and RANGE override
# the project's own settings. FORMAT is a name of serivox-gen -f: one of the
# project's formats (raw, asm, asm-lf, pov) or an export (c for a C header,
# ihex, srec, mem, coe, mif, vhdl, rust, csv; serivox-gen --help lists them).
# List OUTPUT among a target's sources to build it with the target.
#
# serivox-gen runs in WORKING_DIRECTORY, by default the project's directory:
# relative input file names in the project are taken from there.
#
# For FORMAT pov, OUTPUT names the frame files as serivox-gen names them
# (frames.pov gives frames00000.pov, frames00001.pov, ...), and RANGE is
# needed, with plain integers, so that the frame files are known here; the
# variable named by FRAMES, if given, receives their list.
#
#   serivox_generate(OUTPUT sine.inc PROJECT sine.svx FORMAT asm)
#   add_executable(demo main.asm ${CMAKE_CURRENT_BINARY_DIR}/sine.inc)

cmake_policy(PUSH)
# Paths in dependency files are taken relative to the binary directory, and
# Ninja gets them in its own form.
cmake_policy(SET CMP0116 NEW)

# The frame files of the pov format for X from start, while short of end,
# as serivox-gen names them: the number of X (as an unsigned 32-bit number,
# at least five digits) before an extension .inc, .dat or .pov, or else the
# number and .pov after the whole name.
function(_serivox_frame_files out_var output range)
    if(NOT range MATCHES "^(-?[0-9]+):(-?[0-9]+)(:(-?[0-9]+))?$")
        message(FATAL_ERROR
            "serivox_generate: FORMAT pov needs RANGE <start>:<end>[:<step>] with plain integers")
    endif()
    set(x "${CMAKE_MATCH_1}")
    set(end "${CMAKE_MATCH_2}")
    set(step 1)
    if(NOT "${CMAKE_MATCH_4}" STREQUAL "")
        set(step "${CMAKE_MATCH_4}")
    endif()
    string(LENGTH "${output}" length)
    set(stem "${output}")
    set(extension ".pov")
    if(length GREATER_EQUAL 4)
        math(EXPR cut "${length} - 4")
        string(SUBSTRING "${output}" ${cut} 4 tail)
        string(TOLOWER "${tail}" lower_tail)
        if(lower_tail MATCHES "^\\.(inc|dat|pov)$")
            string(SUBSTRING "${output}" 0 ${cut} stem)
            set(extension "${tail}")
        endif()
    endif()
    set(frames "")
    if(step GREATER 0 AND x LESS end OR step LESS 0 AND x GREATER end)
        while(step GREATER 0 AND x LESS end OR step LESS 0 AND x GREATER end)
            set(number ${x})
            if(number LESS 0)
                math(EXPR number "${number} + 4294967296")
            endif()
            string(LENGTH "${number}" digits)
            while(digits LESS 5)
                string(PREPEND number "0")
                math(EXPR digits "${digits} + 1")
            endwhile()
            list(APPEND frames "${stem}${number}${extension}")
            math(EXPR x "${x} + ${step}")
        endwhile()
    endif()
    set(${out_var} "${frames}" PARENT_SCOPE)
endfunction()

function(serivox_generate)
    cmake_parse_arguments(PARSE_ARGV 0 SVX ""
        "OUTPUT;PROJECT;FORMAT;RANGE;WORKING_DIRECTORY;FRAMES" "")
    if(SVX_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "serivox_generate: unknown arguments: ${SVX_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT SVX_OUTPUT OR NOT SVX_PROJECT)
        message(FATAL_ERROR "serivox_generate: OUTPUT and PROJECT are needed")
    endif()
    get_filename_component(project "${SVX_PROJECT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(output "${SVX_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    set(working_directory "${SVX_WORKING_DIRECTORY}")
    if(NOT working_directory)
        get_filename_component(working_directory "${project}" DIRECTORY)
    endif()

    set(options -o "${output}" --overwrite)
    if(SVX_FORMAT)
        list(APPEND options -f "${SVX_FORMAT}")
    endif()
    if(SVX_RANGE)
        list(APPEND options -r "${SVX_RANGE}")
    endif()
    set(outputs "${output}")
    if(SVX_FORMAT STREQUAL "pov" OR SVX_FORMAT STREQUAL "3")
        _serivox_frame_files(outputs "${output}" "${SVX_RANGE}")
        if(NOT outputs)
            message(FATAL_ERROR "serivox_generate: RANGE ${SVX_RANGE} gives no frame")
        endif()
        if(SVX_FRAMES)
            set(${SVX_FRAMES} "${outputs}" PARENT_SCOPE)
        endif()
    endif()

    set(depfile "${output}.d")
    file(RELATIVE_PATH shown "${CMAKE_BINARY_DIR}" "${output}")
    add_custom_command(
        OUTPUT ${outputs}
        COMMAND Serivox::serivox-gen --depfile "${depfile}" ${options} "${project}"
        DEPENDS "${project}" Serivox::serivox-gen
        DEPFILE "${depfile}"
        WORKING_DIRECTORY "${working_directory}"
        COMMENT "Generating ${shown} from ${SVX_PROJECT}"
        VERBATIM)
endfunction()

cmake_policy(POP)
