// SPDX-License-Identifier: AGPL-3.0-or-later
#include "KavroStandaloneApp.h"

#include "Identity.h"
#include "SettingsFile.h"

KavroStandaloneApp::KavroStandaloneApp()
{
    appProperties.setStorageParameters (settingsOptions());
}

juce::PropertiesFile::Options KavroStandaloneApp::settingsOptions()
{
    // The framework's own choice for a standalone plug-in, so that existing set-ups are kept.
    juce::PropertiesFile::Options options;
    options.applicationName = juce::CharPointer_UTF8 (Identity::name);
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    return options;
}

const juce::String KavroStandaloneApp::getApplicationName() { return juce::CharPointer_UTF8 (Identity::name); }
const juce::String KavroStandaloneApp::getApplicationVersion() { return Identity::version; }

std::unique_ptr<juce::StandalonePluginHolder> KavroStandaloneApp::createPluginHolder()
{
    return std::make_unique<juce::StandalonePluginHolder> (appProperties.getUserSettings(), false, juce::String {}, nullptr, juce::Array<juce::StandalonePluginHolder::PluginInOuts> {}, false);
}

void KavroStandaloneApp::initialise (const juce::String&)
{
    // Before the framework reads the file for the first time (getUserSettings()): a damaged
    // one would crash or freeze every start.
    SettingsFile::setAsideIfDamaged (settingsOptions().getDefaultFile());
    hearInputUnlessTheUserMutedIt();

    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        pluginHolder = createPluginHolder();
        return;
    }

    mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
        getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), createPluginHolder());
    mainWindow->setVisible (true);
}

void KavroStandaloneApp::hearInputUnlessTheUserMutedIt()
{
    // The framework mutes a standalone's input until the user says otherwise, which suits an
    // instrument; an effect would process silence. The settings' own "Mute audio input"
    // (under Feedback Loop) stays, and a choice saved there is kept.
    auto* settings = appProperties.getUserSettings();

    if (settings != nullptr && ! settings->containsKey (muteInputKey))
        settings->setValue (muteInputKey, false);
}

void KavroStandaloneApp::shutdown()
{
    pluginHolder = nullptr;
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void KavroStandaloneApp::systemRequestedQuit()
{
    if (pluginHolder != nullptr)
        pluginHolder->savePluginState();

    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, []
                                     {
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit(); });
    }
    else
    {
        quit();
    }
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new KavroStandaloneApp(); }
