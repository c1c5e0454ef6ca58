# SPDX-License-Identifier: AGPL-3.0-or-later
# `cmake --install` below a DESTDIR lands both bundles with their inner layout, byte for byte
# the built ones. Run with -DBUILD_DIR, -DWORK, -DVST3 and -DLV2 (the built bundles) and
# -DVST3_DIR, -DLV2_DIR (the configured install folders).

set(destdir "${WORK}/destdir")
file(REMOVE_RECURSE "${destdir}")
file(MAKE_DIRECTORY "${destdir}")

# Only the plug-ins: the programs' component needs targets these tests do not build.
set(ENV{DESTDIR} "${destdir}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component plugins
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

set(vst3 "${destdir}${VST3_DIR}/KAVRO.vst3")
set(lv2 "${destdir}${LV2_DIR}/KAVRO.lv2")

foreach(f
        "${vst3}/Contents/x86_64-linux/KAVRO.so"
        "${lv2}/manifest.ttl"
        "${lv2}/dsp.ttl"
        "${lv2}/libKAVRO.so")
    if(NOT EXISTS "${f}")
        file(GLOB_RECURSE landed RELATIVE "${destdir}" "${destdir}/*")
        message(FATAL_ERROR "missing after install: ${f}\ninstalled:\n${landed}")
    endif()
endforeach()

# Every file of each built bundle is installed unchanged, and nothing else lands.
foreach(pair "${VST3}|${vst3}" "${LV2}|${lv2}")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 built)
    list(GET pair 1 installed)

    file(GLOB_RECURSE built_files RELATIVE "${built}" "${built}/*")
    file(GLOB_RECURSE installed_files RELATIVE "${installed}" "${installed}/*")
    list(SORT built_files)
    list(SORT installed_files)
    if(NOT built_files STREQUAL installed_files)
        message(FATAL_ERROR "${installed} holds\n${installed_files}\nbut the build made\n${built_files}")
    endif()

    foreach(f IN LISTS built_files)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${built}/${f}" "${installed}/${f}" RESULT_VARIABLE differs)
        if(differs)
            message(FATAL_ERROR "installed ${f} differs from the built one")
        endif()
    endforeach()
endforeach()

file(GLOB_RECURSE everything RELATIVE "${destdir}" "${destdir}/*")
foreach(f IN LISTS everything)
    string(FIND "${destdir}/${f}" "${vst3}/" in_vst3)
    string(FIND "${destdir}/${f}" "${lv2}/" in_lv2)
    if(NOT in_vst3 EQUAL 0 AND NOT in_lv2 EQUAL 0)
        message(FATAL_ERROR "install wrote ${f}, outside the two bundles")
    endif()
endforeach()

# The plug-in libraries stay loadable.
foreach(so "${vst3}/Contents/x86_64-linux/KAVRO.so" "${lv2}/libKAVRO.so")
    execute_process(COMMAND test -x "${so}" RESULT_VARIABLE not_executable)
    if(not_executable)
        message(FATAL_ERROR "${so} lost its execute permission")
    endif()
endforeach()

file(REMOVE_RECURSE "${destdir}")
message(STATUS "install: both bundles land complete below DESTDIR")
