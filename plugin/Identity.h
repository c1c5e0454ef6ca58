// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

// Who the plug-in is, as CMakeLists.txt tells the framework's format wrappers: juce_add_plugin
// defines the JucePlugin_* values on the library and on everything that links it.
#ifndef JucePlugin_Name
    #error "The plug-in's identity comes from the build: link the Kavro library (kavro::client)."
#endif

/** The values by which hosts and users know the plug-in. */
namespace Identity
{
inline constexpr const char* name = JucePlugin_Name;
inline constexpr const char* manufacturer = JucePlugin_Manufacturer;
inline constexpr const char* version = JucePlugin_VersionString;

/** Root tag of the session state, and the parameter tree's state type. Saved sessions carry
    it, so it is not the name: it stays as it is whatever the plug-in is called. */
inline constexpr const char* stateType = "KAVRO";
} // namespace Identity
