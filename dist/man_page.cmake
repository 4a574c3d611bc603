# Writes a manual page from a program's --help and --version text with
# help2man, with the release date in place of the month of the build, so
# that the page is the same whenever it is built.
#
#   cmake -DHELP2MAN=... -DPROGRAM=... -DNAME_LINE=... -DINCLUDE=...
#         -DVERSION=... -DDATE=YYYY-MM-DD -DOUTPUT=... -P man_page.cmake
foreach(var HELP2MAN PROGRAM NAME_LINE INCLUDE VERSION DATE OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "man_page.cmake: ${var} is not set")
    endif()
endforeach()

execute_process(
    COMMAND "${HELP2MAN}" --no-info --name=${NAME_LINE} --version-string=${VERSION}
            --include=${INCLUDE} "${PROGRAM}"
    OUTPUT_VARIABLE page
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "help2man failed on ${PROGRAM}: ${result}")
endif()
# .TH NAME SECTION "DATE" "SOURCE" "MANUAL": the third field is the date.
string(REGEX REPLACE "(\n\\.TH [^ ]+ [^ ]+ )\"[^\"]*\"" "\\1\"${DATE}\"" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
