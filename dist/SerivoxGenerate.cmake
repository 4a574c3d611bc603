# serivox_generate(OUTPUT <file> PROJECT <project.svx | project.serivox.toml>
#                  [FORMAT <name>] [RANGE <start>:<end>[:<step>]]
#                  [UNSIGNED] [SATURATE] [ADDRESS <n>] [C_SOURCE <file>]
#                  [WORKING_DIRECTORY <dir>] [FRAMES <variable>]
#                  [ARGS <serivox-gen options>...])
#
# Adds a custom command that runs serivox-gen on the project (a .svx or a
# text project, which serivox-gen tells apart by the name) and writes
# OUTPUT (relative to the current binary directory), replacing the file a
# previous build wrote. serivox-gen writes a dependency file beside it, so
# the command runs again when the project file or an input file of one of
# its file-input formulae changes, and only then. FORMAT and RANGE override
# the project's own settings; without RANGE the project's range is used.
# FORMAT is a name of serivox-gen -f: one of the project's formats (raw, asm,
# asm-lf, pov) or an export (c for a C header, ihex, srec, mem, coe, mif,
# vhdl, rust, csv; serivox-gen --help lists them). List OUTPUT among a
# target's sources to build it with the target.
#
# UNSIGNED (--unsigned) and SATURATE (--saturate) apply to the exports of
# values (c, mem, coe, mif, vhdl, rust, csv), ADDRESS (--address, decimal or
# 0x hexadecimal) to ihex and srec. C_SOURCE, with FORMAT c, writes the
# split form (--c-source): OUTPUT is a header that declares the arrays and
# C_SOURCE (relative to the current binary directory) the source file that
# defines them; both are outputs of the command, and C_SOURCE is the one to
# list among a target's sources. ARGS are passed to serivox-gen after
# everything else, for the options that have no keyword here, such as
# --c-attribute PROGMEM and --c-include avr/pgmspace.h; an output file or a
# range belongs in OUTPUT and RANGE, which this function must know.
#
# serivox-gen runs in WORKING_DIRECTORY, by default the project's directory:
# relative input file names in the project are taken from there.
#
# For FORMAT pov (or a project of format pov without FORMAT), OUTPUT names
# the frame files as serivox-gen names them (frames.pov gives
# frames00000.pov, frames00001.pov, ...), and the frame files are worked out
# here, from RANGE (plain integers) or, without it, from the range that
# serivox-gen --list reads from the project when CMake configures. Without
# FORMAT the project's format is read so too. Whatever is read from the
# project makes a change of the project file configure again. The variable
# named by FRAMES, if given, receives the frames' list.
#
#   serivox_generate(OUTPUT sine.inc PROJECT sine.svx FORMAT asm)
#   add_executable(demo main.asm ${CMAKE_CURRENT_BINARY_DIR}/sine.inc)
#
#   serivox_generate(OUTPUT sine.h PROJECT sine.svx FORMAT c UNSIGNED
#                    C_SOURCE sine.c ARGS --c-attribute PROGMEM --c-include avr/pgmspace.h)
#   add_executable(firmware main.c ${CMAKE_CURRENT_BINARY_DIR}/sine.c)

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

# The format and the range of the project as serivox-gen reads them (a name
# of -f, and START:END:STEP), from its --list, at configure time;
# configuring again when the project changes.
function(_serivox_project_settings format_var range_var project working_directory)
    get_target_property(program Serivox::serivox-gen LOCATION)
    execute_process(
        COMMAND "${program}" --list "${project}"
        WORKING_DIRECTORY "${working_directory}"
        OUTPUT_VARIABLE listing
        ERROR_VARIABLE errors
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT listing MATCHES "\nformat\t([^\n]+)\n")
        message(FATAL_ERROR "serivox_generate: cannot read the settings of ${project}: ${errors}")
    endif()
    set(${format_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    if(NOT listing MATCHES "\nrange\t(-?[0-9]+:-?[0-9]+:-?[0-9]+)\n")
        message(FATAL_ERROR "serivox_generate: cannot read the range of ${project}")
    endif()
    set(${range_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${project}")
endfunction()

function(serivox_generate)
    cmake_parse_arguments(PARSE_ARGV 0 SVX "UNSIGNED;SATURATE"
        "OUTPUT;PROJECT;FORMAT;RANGE;ADDRESS;C_SOURCE;WORKING_DIRECTORY;FRAMES" "ARGS")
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
    if(SVX_UNSIGNED)
        list(APPEND options --unsigned)
    endif()
    if(SVX_SATURATE)
        list(APPEND options --saturate)
    endif()
    if(DEFINED SVX_ADDRESS)
        list(APPEND options --address "${SVX_ADDRESS}")
    endif()
    set(outputs "${output}")
    if(SVX_C_SOURCE)
        if(NOT SVX_FORMAT STREQUAL "c")
            message(FATAL_ERROR "serivox_generate: C_SOURCE needs FORMAT c")
        endif()
        get_filename_component(source "${SVX_C_SOURCE}" ABSOLUTE
            BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
        list(APPEND options --c-source "${source}")
        list(APPEND outputs "${source}")
    endif()
    # Without FORMAT the project's own format is written: pov, too.
    set(format "${SVX_FORMAT}")
    set(range "${SVX_RANGE}")
    if(NOT format OR ((format STREQUAL "pov" OR format STREQUAL "3") AND NOT range))
        _serivox_project_settings(listed_format listed_range "${project}" "${working_directory}")
        if(NOT format)
            set(format "${listed_format}")
        endif()
        if(NOT range)
            set(range "${listed_range}")
        endif()
    endif()
    if(format STREQUAL "pov" OR format STREQUAL "3")
        _serivox_frame_files(outputs "${output}" "${range}")
        set(frames_range "${range}")
        if(NOT outputs)
            message(FATAL_ERROR "serivox_generate: the range ${range} gives no frame")
        endif()
        if(SVX_FRAMES)
            set(${SVX_FRAMES} "${outputs}" PARENT_SCOPE)
        endif()
    endif()

    set(depfile "${output}.d")
    if(frames_range)
        # The dependency file names every frame: one of another range is
        # another file, so that Ninja never reads one that names frames this
        # command no longer makes.
        string(REPLACE ":" "_" range_tag "${frames_range}")
        set(depfile "${output}.${range_tag}.d")
    endif()
    file(RELATIVE_PATH shown "${CMAKE_BINARY_DIR}" "${output}")
    add_custom_command(
        OUTPUT ${outputs}
        COMMAND Serivox::serivox-gen --depfile "${depfile}" ${options} "${project}" ${SVX_ARGS}
        DEPENDS "${project}" Serivox::serivox-gen
        DEPFILE "${depfile}"
        WORKING_DIRECTORY "${working_directory}"
        COMMENT "Generating ${shown} from ${SVX_PROJECT}"
        VERBATIM)
endfunction()

cmake_policy(POP)
