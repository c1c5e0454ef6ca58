# SPDX-License-Identifier: AGPL-3.0-or-later
# lilv reads the built LV2 bundle's description: one plug-in, its URI, name, maker, version
# and ports. Run with -DLV2=<path of KAVRO.lv2>.

set(uri "https://fenrothalume.com/plugins/kavro")

find_program(LV2INFO lv2info)
find_program(LV2LS lv2ls)

if(NOT LV2INFO OR NOT LV2LS)
    message("SKIPPED: lilv-utils (lv2info, lv2ls) is not installed")
    return()
endif()

# Only the bundle under test: lilv searches LV2_PATH and nothing else.
get_filename_component(lv2_dir "${LV2}" DIRECTORY)
set(ENV{LV2_PATH} "${lv2_dir}")

execute_process(COMMAND "${LV2LS}" OUTPUT_VARIABLE listed RESULT_VARIABLE rc TIMEOUT 30)
string(STRIP "${listed}" listed)
if(NOT rc EQUAL 0 OR NOT listed STREQUAL uri)
    message(FATAL_ERROR "lv2ls lists \"${listed}\" (exit ${rc}), expected exactly ${uri}")
endif()

execute_process(COMMAND "${LV2INFO}" "${uri}" OUTPUT_VARIABLE info ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 30)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lv2info failed (${rc}):\n${errors}")
endif()

function(expect pattern what)
    if(NOT info MATCHES "${pattern}")
        message(FATAL_ERROR "lv2info does not show ${what}:\n${info}")
    endif()
endfunction()

expect("(^|\n)${uri}\n" "the plug-in URI as its first line")
expect("\n[ \t]*Name:[ \t]*KAVRO\n" "the name KAVRO")
expect("\n[ \t]*Author:[ \t]*Fenrothalume\n" "the maker Fenrothalume")
expect("\n[ \t]*Bundle:[ \t]*file://[^\n]*/KAVRO\\.lv2/\n" "the bundle KAVRO.lv2")

# Two audio inputs and two audio outputs. lilv lists a port's classes in no fixed order, so
# look at each "Port N:" section as a whole.
string(REGEX REPLACE "\n[ \t]*Port [0-9]+:" ";" port_sections "${info}")
set(audio_in "")
set(audio_out "")
foreach(section IN LISTS port_sections)
    if(section MATCHES "lv2core#AudioPort")
        if(section MATCHES "lv2core#InputPort")
            list(APPEND audio_in x)
        elseif(section MATCHES "lv2core#OutputPort")
            list(APPEND audio_out x)
        endif()
    endif()
endforeach()
list(LENGTH audio_in n_in)
list(LENGTH audio_out n_out)
if(NOT n_in EQUAL 2 OR NOT n_out EQUAL 2)
    message(FATAL_ERROR "expected 2 audio inputs and 2 audio outputs, lv2info shows ${n_in} and ${n_out}:\n${info}")
endif()

# The version lilv does not print: read it from the description the bundle ships.
file(GLOB ttl_files "${LV2}/*.ttl")
set(ttl "")
foreach(f IN LISTS ttl_files)
    file(READ "${f}" text)
    string(APPEND ttl "${text}")
endforeach()
foreach(pattern "lv2:minorVersion 1 ;" "lv2:microVersion 2 ;" "doap:revision \"1.1.2\"")
    string(FIND "${ttl}" "${pattern}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the bundle's description lacks ${pattern}")
    endif()
endforeach()

message(STATUS "lv2info: ${uri} described as expected")
