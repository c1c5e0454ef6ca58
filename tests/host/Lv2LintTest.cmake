# SPDX-License-Identifier: AGPL-3.0-or-later
# The checks LV2 hosts and packagers run on a bundle (lv2lint's), on the built one: float
# literals wherever the value is a float, a licence, a plug-in class other than the bare
# lv2:Plugin, a maker shown by name with no made-up address, and a library that exports the
# LV2 entry points and nothing else.
# Run with -DLV2=<path of KAVRO.lv2> -DLICENSE=<SPDX identifier> -DNM=<nm> -DWORK=<scratch folder>.

set(dsp_ttl "${LV2}/dsp.ttl")
file(READ "${dsp_ttl}" dsp)
set(failures "")

# A literal a Turtle reader takes as xsd:decimal or xsd:double; "24" would be xsd:integer.
set(float_literal "^[-+]?([0-9]+\\.[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?$|^[-+]?[0-9]+[eE][-+]?[0-9]+$")

# One statement per list item (a statement ends with " ." at a line's end); the description's
# own semicolons are kept aside meanwhile, as CMake lists are split at them.
string(REPLACE ";" "<semicolon>" text "${dsp}")
string(REPLACE " .\n" ";" statements "${text}")
set(float_parameters 0)
set(control_ports 0)
foreach(statement IN LISTS statements)
    set(float_values "")
    if(statement MATCHES "a lv2:Parameter" AND statement MATCHES "rdfs:range atom:Float")
        math(EXPR float_parameters "${float_parameters} + 1")
        string(REGEX MATCHALL "(lv2:default|lv2:minimum|lv2:maximum|rdf:value) [^ \n\t]+" float_values "${statement}")
    endif()
    # Control ports carry floats by definition; each sits in its own [ ... ] of lv2:port.
    string(REGEX MATCHALL "lv2:ControlPort[^]]*" ports "${statement}")
    foreach(port IN LISTS ports)
        math(EXPR control_ports "${control_ports} + 1")
        string(REGEX MATCHALL "(lv2:default|lv2:minimum|lv2:maximum) [^ \n\t]+" values "${port}")
        list(APPEND float_values ${values})
    endforeach()
    foreach(pair IN LISTS float_values)
        string(REGEX REPLACE "^[^ ]+ " "" literal "${pair}")
        if(NOT literal MATCHES "${float_literal}")
            string(REPLACE "<semicolon>" ";" shown "${statement}")
            string(APPEND failures "not a float literal: ${pair} in\n${shown}\n")
        endif()
    endforeach()
endforeach()
if(float_parameters LESS 5 OR control_ports LESS 2)
    string(APPEND failures "found ${float_parameters} float parameters and ${control_ports} control ports in dsp.ttl, expected 5 and at least 2\n")
endif()

string(FIND "${dsp}" "doap:license <http://spdx.org/licenses/${LICENSE}> ;" at)
if(at EQUAL -1)
    string(APPEND failures "dsp.ttl declares no doap:license <http://spdx.org/licenses/${LICENSE}>\n")
endif()

# The class and the maker as a host reads them. lilv knows the classes from LV2's own core
# bundle (Debian's lv2-dev); it sees that and the bundle under test, nothing else installed.
set(core "/usr/lib/lv2/core.lv2")
find_program(LV2INFO lv2info)
if(NOT LV2INFO OR NOT EXISTS "${core}/lv2core.ttl")
    string(APPEND failures "lv2info (lilv-utils) and ${core} (lv2-dev) are needed: scripts/setup.sh installs them\n")
else()
    file(REMOVE_RECURSE "${WORK}")
    file(MAKE_DIRECTORY "${WORK}")
    get_filename_component(name "${LV2}" NAME)
    file(CREATE_LINK "${LV2}" "${WORK}/${name}" SYMBOLIC)
    file(CREATE_LINK "${core}" "${WORK}/core.lv2" SYMBOLIC)
    set(ENV{LV2_PATH} "${WORK}")
    execute_process(COMMAND "${LV2INFO}" "https://fenrothalume.com/plugins/kavro"
                    OUTPUT_VARIABLE info RESULT_VARIABLE rc TIMEOUT 30)
    file(REMOVE_RECURSE "${WORK}")
    set(class "")
    if(info MATCHES "\n[ \t]*Class:[ \t]*([^\n]+)\n")
        set(class "${CMAKE_MATCH_1}")
    endif()
    set(email "")
    if(info MATCHES "\n[ \t]*Author Email:[ \t]*([^\n]*)\n")
        set(email "${CMAKE_MATCH_1}")
    endif()
    if(NOT rc EQUAL 0)
        string(APPEND failures "lv2info failed (${rc})\n")
    elseif(class STREQUAL "" OR class STREQUAL "Plugin" OR class MATCHES "://")
        string(APPEND failures "the plug-in's class is \"${class}\", not one hosts file plug-ins under:\n${info}\n")
    endif()
    if(NOT email STREQUAL "" AND NOT email MATCHES "^mailto:[^@]+@")
        string(APPEND failures "the maker's e-mail reads \"${email}\"\n")
    endif()
endif()

# Only the LV2 entry points leave the library.
execute_process(COMMAND "${NM}" -D --defined-only "${LV2}/libKAVRO.so"
                OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    string(APPEND failures "nm failed on libKAVRO.so (${rc})\n")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* " "" name "${line}")
    list(APPEND exported "${name}")
endforeach()
list(SORT exported)
if(NOT exported STREQUAL "lv2_descriptor;lv2ui_descriptor")
    string(REPLACE ";" "\n  " shown "${exported}")
    string(APPEND failures "libKAVRO.so exports more than lv2_descriptor and lv2ui_descriptor:\n  ${shown}\n")
endif()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
message(STATUS "lv2 lint: float literals, licence, class, maker and exports as LV2 checkers want them")
