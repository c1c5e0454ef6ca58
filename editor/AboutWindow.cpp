// SPDX-License-Identifier: AGPL-3.0-or-later
#include "AboutWindow.h"

#include "plugin/Texts.h"
#include "plugin/UserSettings.h"
#include "ui/AlertLook.h"
#include "ui/tema/ThemeMenu.h"

// Builds the About box, shows it without blocking and acts on the button pressed. showAboutBox
// packs the settings, a weak pointer to the anchor and both callbacks into one function; the alert
// window calls it later with the result, and handleAboutResult decides whether the theme menu
// opens.
juce::MessageBoxOptions aboutBoxOptions (Language language, const juce::String& title, const juce::String& message)
{
    // The order of the buttons matters: the first one added reports 1, the value handleAboutResult
    // tests for.
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::NoIcon)
        .withTitle (title)
        .withMessage (message)
        .withButton (text (Text::aboutThemes, language))
        .withButton (text (Text::aboutClose, language));
}

void handleAboutResult (int result, UserSettings& settings, const juce::Component::SafePointer<juce::Component>& anchor, const std::function<void()>& onNewTheme, const std::function<void()>& onThemeChanged)
{
    if (result != 1)
        return;

    // The editor was closed while the box was open.
    auto* target = anchor.getComponent();

    if (target == nullptr)
        return;

    ui::tema::showThemeMenu (settings, *target, onNewTheme, onThemeChanged);
}

void showAboutBox (UserSettings& settings, const juce::String& title, const juce::String& message, juce::Component& anchor, std::function<void()> onNewTheme, std::function<void()> onThemeChanged)
{
    // The settings are captured by reference and so must outlive the box. The anchor need not,
    // since its SafePointer becomes null when the component is deleted.
    std::function<void (int)> onResult = [&settings, safeAnchor = juce::Component::SafePointer<juce::Component> (&anchor), onNewTheme = std::move (onNewTheme), onThemeChanged = std::move (onThemeChanged)] (int result)
    {
        handleAboutResult (result, settings, safeAnchor, onNewTheme, onThemeChanged);
    };

    juce::AlertWindow::showAsync (aboutBoxOptions (settings.language(), title, message), std::move (onResult));
    ui::adoptLookAndFeel (anchor);
}
