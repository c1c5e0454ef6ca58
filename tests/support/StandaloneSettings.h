// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "plugin/Identity.h"

#include <juce_data_structures/juce_data_structures.h>

namespace testsupport
{
/** The framework's standalone keeps its settings (audio set-up, and the plug-in's state under
    the key "filterState", base64) in a properties file under ~/.config. */
inline juce::PropertiesFile::Options standaloneSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = Identity::name;
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    return options;
}

/** The Standalone's settings file as the framework writes it: JACK, with the server's
    "system" client as input and output device, and the given state unless it is empty. No
    choice about muting the input. */
inline bool writeJackStandaloneSettings (const juce::MemoryBlock& state)
{
    juce::PropertiesFile settings (standaloneSettingsOptions());
    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    setup.setAttribute ("audioOutputDeviceName", "system");
    setup.setAttribute ("audioInputDeviceName", "system");
    settings.setValue ("audioSetup", &setup);

    if (! state.isEmpty())
        settings.setValue ("filterState", state.toBase64Encoding());

    return settings.save();
}
} // namespace testsupport
