# Installs the bundles where Linux hosts look for them: the user's ~/.vst3 and ~/.lv2 by
# default, or the system folders with -DKAVRO_INSTALL_SYSTEM=ON.
option(KAVRO_INSTALL_SYSTEM "Install into the system plug-in folders instead of the user's" OFF)

if(KAVRO_INSTALL_SYSTEM)
    set(kavro_default_vst3 "/usr/local/lib/vst3")
    set(kavro_default_lv2 "/usr/local/lib/lv2")
    set(kavro_default_bin "/usr/local/bin")
else()
    set(kavro_default_vst3 "$ENV{HOME}/.vst3")
    set(kavro_default_lv2 "$ENV{HOME}/.lv2")
    set(kavro_default_bin "$ENV{HOME}/.local/bin")
endif()

set(KAVRO_VST3_DIR "${kavro_default_vst3}" CACHE PATH "Where the VST3 bundle is installed")
set(KAVRO_LV2_DIR "${kavro_default_lv2}" CACHE PATH "Where the LV2 bundle is installed")
set(KAVRO_BIN_DIR "${kavro_default_bin}" CACHE PATH "Where the Standalone and kavro-render are installed")

# The bundles into the plug-ins' component, the Standalone and kavro-render into the programs'.
# The Debian package (KavroPackage.cmake) installs the same artefacts below its own folders.
function(kavro_install_artefacts)
    cmake_parse_arguments(arg "EXCLUDE_FROM_ALL" "VST3;LV2;BIN;PLUGINS;PROGRAMS" "" ${ARGN})
    set(exclude "")
    if(arg_EXCLUDE_FROM_ALL)
        set(exclude EXCLUDE_FROM_ALL)
    endif()
    install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Kavro_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
            DESTINATION "${arg_VST3}" USE_SOURCE_PERMISSIONS COMPONENT ${arg_PLUGINS} ${exclude})
    install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Kavro_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
            DESTINATION "${arg_LV2}" USE_SOURCE_PERMISSIONS COMPONENT ${arg_PLUGINS} ${exclude})
    install(PROGRAMS "$<TARGET_FILE:Kavro_Standalone>" "$<TARGET_FILE:kavro-render>"
            DESTINATION "${arg_BIN}" COMPONENT ${arg_PROGRAMS} ${exclude})
endfunction()

kavro_install_artefacts(VST3 "${KAVRO_VST3_DIR}" LV2 "${KAVRO_LV2_DIR}" BIN "${KAVRO_BIN_DIR}"
                        PLUGINS plugins PROGRAMS programs)
