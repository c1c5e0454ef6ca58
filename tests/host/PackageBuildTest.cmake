# SPDX-License-Identifier: AGPL-3.0-or-later
# cpack makes the Debian package from the build tree: every artefact where Linux hosts and
# users look for it, the files a Debian package owes its users, dependencies found by
# dpkg-shlibdeps, and the plug-in's description as the build wrote it. The package stays in
# WORK for the tests that use it (lintian, install). Run with -DCPACK, -DBUILD_DIR, -DWORK, -DLV2 (the
# built LV2 bundle), -DVST3_DIR, -DLV2_DIR, -DBIN_DIR (the package's folders) and -DPACKAGE.

find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
    message("SKIPPED: dpkg-deb is not installed")
    return()
endif()

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
file(GLOB debs "${WORK}/*.deb")
list(LENGTH debs n)
if(NOT rc EQUAL 0 OR NOT n EQUAL 1)
    message(FATAL_ERROR "cpack failed (${rc}, ${n} packages):\n${out}\n${err}")
endif()
message(STATUS "built ${debs}")

execute_process(COMMAND "${DPKG_DEB}" --contents "${debs}" OUTPUT_VARIABLE listing)
execute_process(COMMAND "${DPKG_DEB}" --field "${debs}" Package Depends OUTPUT_VARIABLE fields)
message("${fields}")

set(failures "")
get_filename_component(lv2_name "${LV2}" NAME)
foreach(path
        "${VST3_DIR}/KAVRO.vst3/Contents/x86_64-linux/KAVRO.so"
        "${LV2_DIR}/${lv2_name}/libKAVRO.so"
        "${LV2_DIR}/${lv2_name}/manifest.ttl"
        "${LV2_DIR}/${lv2_name}/dsp.ttl"
        "${BIN_DIR}/KAVRO"
        "${BIN_DIR}/kavro-render"
        "/usr/share/applications/${PACKAGE}.desktop"
        "/usr/share/icons/hicolor/scalable/apps/${PACKAGE}.svg"
        "/usr/share/man/man1/kavro-render.1.gz"
        "/usr/share/man/man1/KAVRO.1.gz"
        "/usr/share/doc/${PACKAGE}/copyright"
        "/usr/share/doc/${PACKAGE}/changelog.gz")
    string(FIND "${listing}" " .${path}\n" at)
    if(at EQUAL -1)
        string(APPEND failures "the package lacks ${path}\n")
    endif()
endforeach()

# dpkg-shlibdeps found the libraries the programs and plug-ins link.
foreach(library libc6 libstdc\\+\\+6 libasound2 libfreetype6)
    if(NOT fields MATCHES "Depends:[^\n]*${library}")
        string(APPEND failures "Depends lacks ${library}\n")
    endif()
endforeach()

# The description inside is the build's, byte for byte.
set(unpacked "${WORK}/unpacked")
execute_process(COMMAND "${DPKG_DEB}" --extract "${debs}" "${unpacked}" RESULT_VARIABLE rc)
file(GLOB ttl_files RELATIVE "${LV2}" "${LV2}/*.ttl")
foreach(f IN LISTS ttl_files)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${LV2}/${f}" "${unpacked}${LV2_DIR}/${lv2_name}/${f}"
                    RESULT_VARIABLE differs)
    if(differs)
        string(APPEND failures "the package's ${f} is not the built one\n")
    endif()
endforeach()
file(REMOVE_RECURSE "${unpacked}")

if(failures)
    message(FATAL_ERROR "${failures}\ncontents:\n${listing}")
endif()
