# SPDX-License-Identifier: AGPL-3.0-or-later
# The LV2 bundle's description (manifest.ttl, dsp.ttl, ui.ttl) is written after linking by
# running the plug-in, so the parameter names in it would follow the language and settings
# file of whoever builds it. The framework runs the target named juce_lv2_helper for that
# step, and makes its own only when no such target exists yet: ours is its helper wrapped
# in a neutral environment (kavro-lv2-ttl.sh.in), so every build writes the same files.
# Their parameter names are therefore the English ones. LV2 hosts read names from these files,
# never from the running plug-in, so they cannot follow the language chosen in the plug-in's
# settings file; language-tagged names would follow the host's locale instead, which the
# framework's writer cannot produce from one processor.
# Include before juce_add_plugin.

get_target_property(kavro_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
add_executable(kavro_lv2_ttl_writer
    "${kavro_juce_modules}/juce_audio_plugin_client/LV2/juce_LV2ManifestHelper.cpp")
target_compile_features(kavro_lv2_ttl_writer PRIVATE cxx_std_17)
find_package(Threads REQUIRED)
target_link_libraries(kavro_lv2_ttl_writer PRIVATE Threads::Threads ${CMAKE_DL_LIBS})

set(KAVRO_LV2_TTL_GENERATOR "${CMAKE_BINARY_DIR}/kavro-lv2-ttl")
file(GENERATE OUTPUT "${KAVRO_LV2_TTL_GENERATOR}"
     INPUT "${CMAKE_CURRENT_LIST_DIR}/kavro-lv2-ttl.sh.in"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

add_executable(juce_lv2_helper IMPORTED GLOBAL)
set_target_properties(juce_lv2_helper PROPERTIES IMPORTED_LOCATION "${KAVRO_LV2_TTL_GENERATOR}")
