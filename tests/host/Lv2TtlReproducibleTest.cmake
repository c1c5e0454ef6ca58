# SPDX-License-Identifier: AGPL-3.0-or-later
# The bundle's description is the same whoever builds it: the build's step that writes it, run
# on the built library by a user who chose Spanish (settings file, Spanish locale) and by one
# who chose English, writes files byte for byte equal to each other and to the built bundle's.
# Run with -DLV2=<path of KAVRO.lv2>, -DGENERATOR=<the build's step>, -DWRITER=<the framework's
# writer it wraps> and -DWORK=<scratch folder>.

file(REMOVE_RECURSE "${WORK}")
file(GLOB built_ttl RELATIVE "${LV2}" "${LV2}/*.ttl")
list(SORT built_ttl)
if(NOT built_ttl)
    message(FATAL_ERROR "no .ttl files in ${LV2}")
endif()

# Where the framework keeps the plug-in's settings file on Linux.
set(settings_file "Fenrothalume/Kavro.settings")

# One user: a home with the language chosen in the plug-in's settings file, and a locale.
function(write_description user lang locale tool out_bundle)
    set(home "${WORK}/home-${user}")
    file(WRITE "${home}/${settings_file}"
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"lang\" val=\"${lang}\"/>\n</PROPERTIES>\n")
    file(MAKE_DIRECTORY "${out_bundle}")
    file(COPY "${LV2}/libKAVRO.so" DESTINATION "${out_bundle}")
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env HOME=${home}
                LANG=${locale} LC_ALL=${locale} LANGUAGE=${locale}
                "${tool}" "${out_bundle}/libKAVRO.so"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${tool} failed for the ${user} user (${rc}):\n${out}${err}")
    endif()
endfunction()

write_description(spanish 0 es_ES.UTF-8 "${GENERATOR}" "${WORK}/spanish/KAVRO.lv2")
write_description(english 1 en_GB.UTF-8 "${GENERATOR}" "${WORK}/english/KAVRO.lv2")

foreach(user spanish english)
    file(GLOB written RELATIVE "${WORK}/${user}/KAVRO.lv2" "${WORK}/${user}/KAVRO.lv2/*.ttl")
    list(SORT written)
    if(NOT written STREQUAL built_ttl)
        message(FATAL_ERROR "for the ${user} user the step wrote ${written}, the build ${built_ttl}")
    endif()
    foreach(f IN LISTS built_ttl)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${LV2}/${f}" "${WORK}/${user}/KAVRO.lv2/${f}"
                        RESULT_VARIABLE differs)
        if(differs)
            execute_process(COMMAND diff -u "${LV2}/${f}" "${WORK}/${user}/KAVRO.lv2/${f}" OUTPUT_VARIABLE delta)
            message(FATAL_ERROR "${f} written for the ${user} user differs from the built one:\n${delta}")
        endif()
    endforeach()
endforeach()

# The same Spanish user with the framework's writer run as it is, outside the neutral
# environment: the plug-in does read the user's language there, so the equality above is the
# build step's doing, not a plug-in that ignores its environment.
write_description(spanish 0 es_ES.UTF-8 "${WRITER}" "${WORK}/spanish-unwrapped/KAVRO.lv2")
file(READ "${WORK}/spanish-unwrapped/KAVRO.lv2/dsp.ttl" unwrapped)
string(FIND "${unwrapped}" "\"Polaridad L\"" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the unwrapped writer ignored the Spanish user's settings; this test proves nothing")
endif()

file(REMOVE_RECURSE "${WORK}")
message(STATUS "lv2 description: the same files for a Spanish and an English user")
