// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "ui/BoldFont.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
/** The plug-in's one look-and-feel: the framework's LookAndFeel_V4 recoloured from
    the current palette, with its own drawing of text buttons, combo boxes and tooltips and
    its own fonts for buttons, combo boxes and popup menus.

    The overridden drawing reads the current palette at every call (so a live palette change
    shows at the next paint); the colour table, which the framework's own drawing reads, is
    refreshed by applyPalette.

    Two component properties steer the button drawing: "dot" (bool) draws a status button even
    if the button does not toggle itself on click; "colour" (AARRGGBB text) is the caption
    colour of a plain button.

    Message thread only.
*/
class TurquesaLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TurquesaLookAndFeel();

    /** Copies the current palette into the 24 entries of the colour table. */
    void applyPalette();

    // juce::Button::LookAndFeelMethods
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // juce::PopupMenu::LookAndFeelMethods
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight) override;

    // juce::ComboBox::LookAndFeelMethods
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // juce::TooltipWindow::LookAndFeelMethods
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> position, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The font of the tooltips. */
    static juce::Font tooltipFont();

    /** Size of a tooltip window for the text: the widest of its lines (broken only at "\n")
        and their height in tooltipFont, plus the margins that drawTooltip leaves, so that
        drawTooltip's text box holds every line whole. */
    static juce::Point<int> tooltipSize (const juce::String& tipText);

    /** Whether the look-and-feel draws the button as a status button (a dot before its
        caption): it toggles itself on click, or its "dot" property is true. */
    static bool isStatusButton (const juce::Button& button);

    /** Whether the button is on for this look-and-feel: toggle state true and a status button. */
    static bool isOn (const juce::Button& button);

private:
    /** Where a popup menu item's tick and its text go: the tick in a square at the left, the
        text after a gap of half the font height, as the framework leaves after an icon. */
    struct PopupItemLayout
    {
        juce::Rectangle<int> tick, text;
    };

    static PopupItemLayout popupItemLayout (juce::Rectangle<int> area, bool hasSubMenu, float fontHeight);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TurquesaLookAndFeel)
};
} // namespace ui
