// SPDX-License-Identifier: AGPL-3.0-or-later
#include "ThemeMenu.h"

#include "Palette.h"
#include "ThemeFiles.h"
#include "plugin/Texts.h"
#include "plugin/UserSettings.h"
#include "ui/PlainTextFilter.h"

namespace ui::tema
{
namespace
{
    /** Longest item text, in characters: a name of a few hundred characters made the menu wider
    than the screen. Longer names end in "…". */
    constexpr int maxItemChars = 48;

    juce::String elidedForMenu (const juce::String& name)
    {
        if (name.length() <= maxItemChars)
            return name;

        return name.substring (0, maxItemChars - 1).trimEnd() + juce::String::fromUTF8 ("\xe2\x80\xa6");
    }
} // namespace

juce::String themeMenuItemName (const juce::File& file)
{
    // A file name may hold any character the file system allows; the menu paints it.
    return ui::PlainTextFilter::removeControlCharacters (file.getFileNameWithoutExtension());
}

juce::PopupMenu buildThemeMenu (Language language, const juce::Array<juce::File>& files, const juce::String& currentFile)
{
    juce::PopupMenu menu;
    menu.addItem (builtInThemeResult, text (Text::builtInTheme, language), true, currentFile.isEmpty());

    if (! files.isEmpty())
    {
        menu.addSeparator();
        menu.addSectionHeader (text (Text::myThemes, language));

        for (int i = 0; i < juce::jmin (files.size(), maxListedThemes); ++i)
            menu.addItem (firstThemeFileResult + i, elidedForMenu (themeMenuItemName (files.getReference (i))), true, files.getReference (i).getFileName() == currentFile);
    }

    menu.addSeparator();
    menu.addItem (newThemeResult, text (Text::newTheme, language));
    menu.addItem (openFolderResult, text (Text::openThemesFolder, language));
    return menu;
}

void handleThemeMenuResult (int result, UserSettings& settings, const juce::Component::SafePointer<juce::Component>& anchor, const juce::Array<juce::File>& files, const std::function<void()>& onNewTheme, const std::function<void()>& onThemeChanged)
{
    if (anchor == nullptr)
        return;

    if (result == builtInThemeResult)
    {
        applyDefaultTheme();
        storeChosenTheme (settings, {});

        if (onThemeChanged)
            onThemeChanged();
    }
    else if (result >= firstThemeFileResult && result < firstThemeFileResult + maxListedThemes)
    {
        const int index = result - firstThemeFileResult;

        // A file that has gone or gone bad since the menu opened changes nothing.
        if (index < files.size() && applyThemeFile (settings, files.getReference (index)) && onThemeChanged)
            onThemeChanged();
    }
    else if (result == newThemeResult)
    {
        if (onNewTheme)
            onNewTheme();
    }
    else if (result == openFolderResult)
    {
        openThemesFolder();
    }
}

void showThemeMenu (UserSettings& settings, juce::Component& anchor, std::function<void()> onNewTheme, std::function<void()> onThemeChanged)
{
    auto files = listThemeFiles();
    auto menu = buildThemeMenu (settings.language(), files, currentThemeFile());

    // The target component alone does not give the menu its look-and-feel.
    menu.setLookAndFeel (&anchor.getLookAndFeel());

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor),
                        [&settings, safeAnchor = juce::Component::SafePointer<juce::Component> (&anchor), files = std::move (files), onNewTheme = std::move (onNewTheme), onThemeChanged = std::move (onThemeChanged)] (int result)
                        {
                            handleThemeMenuResult (result, settings, safeAnchor, files, onNewTheme, onThemeChanged);
                        });
}
} // namespace ui::tema
