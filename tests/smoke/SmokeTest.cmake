# The built artefacts exist where the build says, and kavro-render processes a generated file.
# Run with -DVST3=... -DLV2=... -DSTANDALONE=... -DRENDER=... -DWORK=... -P SmokeTest.cmake
foreach(path "${VST3}/Contents/x86_64-linux/KAVRO.so" "${LV2}/manifest.ttl" "${LV2}/libKAVRO.so" "${STANDALONE}" "${RENDER}")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "missing artefact: ${path}")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

execute_process(COMMAND sox -n -r 48000 -b 24 -c 2 "${WORK}/in.wav" synth 0.5 sine 997 gain -1
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sox could not make the test signal")
endif()

execute_process(COMMAND "${RENDER}" --trim -6 --block 333 "${WORK}/in.wav" "${WORK}/out.wav"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "kavro-render failed (${rc})")
endif()
if(NOT EXISTS "${WORK}/out.wav")
    message(FATAL_ERROR "kavro-render wrote no output")
endif()
# A -1 dBFS sine, 6 dB down, reads -7,0 dBTP (printed with the plug-in's minus sign).
string(FIND "${out}" "7,0 dBTP" found)
if(found EQUAL -1)
    message(FATAL_ERROR "unexpected report")
endif()

execute_process(COMMAND "${RENDER}" "${WORK}/missing.wav" "${WORK}/never.wav" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR EXISTS "${WORK}/never.wav")
    message(FATAL_ERROR "a missing input must fail and write nothing")
endif()
