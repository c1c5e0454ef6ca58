// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

// The framework's standalone window; it expects the modules above to be included first.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/** The Standalone application: the framework's plug-in window and audio set-up, whose
    settings file (KAVRO.settings in ~/.config, holding the audio set-up and the saved state)
    goes through the same rules as the plug-in's own before the framework reads it
    (SettingsFile). Otherwise it behaves as the framework's own standalone application, except
    that its audio input is heard from the first start (the framework mutes it by default).
    Built with the framework's JACK devices as well as ALSA.

    Built into the Standalone program only.
*/
class KavroStandaloneApp final : public juce::JUCEApplication
{
public:
    KavroStandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    /** Where the application keeps its settings, in the framework's standalone format. */
    static juce::PropertiesFile::Options settingsOptions();

    /** The framework's key for "Mute audio input" in that file. */
    static constexpr const char* muteInputKey = "shouldMuteInput";

private:
    std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder();
    void hearInputUnlessTheUserMutedIt();

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
};
