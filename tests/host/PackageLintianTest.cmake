# SPDX-License-Identifier: AGPL-3.0-or-later
# lintian, Debian's package checker, finds no error and no warning in the package.
# Informational tags are printed, not failed on. Run with -DWORK (where the package is).

find_program(LINTIAN lintian)
if(NOT LINTIAN)
    message("SKIPPED: lintian is not installed")
    return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/BuiltPackage.cmake")

execute_process(COMMAND "${LINTIAN}" --display-info --show-overrides "${debs}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE err TIMEOUT 600)
message("lintian (${rc}):\n${report}${err}")
if(report MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian reports errors or warnings")
endif()
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lintian failed (${rc})")
endif()
