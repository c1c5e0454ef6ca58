// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "plugin/Language.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class UserSettings;

/** The About box: the plug-in's name and version, a short description, and two buttons. The
    first opens the theme menu at the anchor (the editor's title zone), the second closes the
    box. It is the framework's asynchronous alert window, so it outlives the editor if the host
    closes the plug-in window meanwhile; its first button then does nothing. */

/** The box's options: no icon, the title, the message, and the buttons "Themes" and "Close"
    in the given language; no parent or associated component. */
juce::MessageBoxOptions aboutBoxOptions (Language language, const juce::String& title, const juce::String& message);

/** What the box's result does: 1 (the first button) opens the theme menu at the anchor, if it
    still exists; anything else does nothing. */
void handleAboutResult (int result, UserSettings& settings, const juce::Component::SafePointer<juce::Component>& anchor, const std::function<void()>& onNewTheme, const std::function<void()>& onThemeChanged);

/** Shows the box and returns at once. The button texts follow the language in force now. */
void showAboutBox (UserSettings& settings, const juce::String& title, const juce::String& message, juce::Component& anchor, std::function<void()> onNewTheme, std::function<void()> onThemeChanged);
