// SPDX-License-Identifier: AGPL-3.0-or-later
#include "TurquesaLookAndFeel.h"

#include "ui/FocusRing.h"
#include "ui/tema/Palette.h"

#include <cwctype>

namespace ui
{
namespace
{
    // Paints buttons, popup menu items, combo boxes and tooltips in the colours of the current
    // palette. The constructor fills the framework's colour table through applyPalette, which has
    // to run again after a palette change, because inherited drawing and findColour read that
    // table while role() asks the palette itself. A button is painted in two passes, background
    // and then caption, and both rely on isStatusButton. Menu items and tooltips are measured by
    // one method and drawn by another, so their margins must change together.
    juce::Colour role (ColourRole r) { return tema::colour (r); }

    bool hasDotProperty (const juce::Button& button)
    {
        return static_cast<bool> (button.getProperties().getWithDefault ("dot", false));
    }
} // namespace

TurquesaLookAndFeel::TurquesaLookAndFeel()
{
    applyPalette();
}

// Setting a colour ID again replaces its entry, so this can be called any number of times.
void TurquesaLookAndFeel::applyPalette()
{
    const juce::Colour transparent (0x00000000u);

    setColour (juce::ResizableWindow::backgroundColourId, role (ColourRole::fondo));
    setColour (juce::TextButton::buttonColourId, role (ColourRole::placa));
    setColour (juce::TextButton::textColourOffId, role (ColourRole::texto));
    setColour (juce::TextButton::textColourOnId, role (ColourRole::texto));
    setColour (juce::ComboBox::backgroundColourId, role (ColourRole::placa));
    setColour (juce::ComboBox::textColourId, role (ColourRole::texto));
    setColour (juce::ComboBox::outlineColourId, transparent);
    setColour (juce::ComboBox::arrowColourId, role (ColourRole::rotulos));
    setColour (juce::PopupMenu::backgroundColourId, role (ColourRole::panel));
    setColour (juce::PopupMenu::textColourId, role (ColourRole::texto));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, role (ColourRole::placa));
    setColour (juce::PopupMenu::highlightedTextColourId, role (ColourRole::acento));
    setColour (juce::TextEditor::backgroundColourId, role (ColourRole::placa));
    setColour (juce::TextEditor::textColourId, role (ColourRole::texto));
    setColour (juce::TextEditor::outlineColourId, transparent);
    setColour (juce::TextEditor::focusedOutlineColourId, role (ColourRole::acento));
    setColour (juce::CaretComponent::caretColourId, role (ColourRole::acento));
    // Brightened so that the thumb stands out from surfaces in plain placa, such as a text field's
    // background.
    setColour (juce::ScrollBar::thumbColourId, role (ColourRole::placa).brighter (0.2f));
    setColour (juce::TooltipWindow::backgroundColourId, role (ColourRole::placa));
    setColour (juce::TooltipWindow::textColourId, role (ColourRole::texto));
    setColour (juce::AlertWindow::backgroundColourId, role (ColourRole::panel));
    setColour (juce::AlertWindow::textColourId, role (ColourRole::texto));
    setColour (juce::AlertWindow::outlineColourId, role (ColourRole::placa));
    setColour (juce::Label::textColourId, role (ColourRole::texto));

    // The framework's defaults for these assume a dark background: a menu's section header
    // in white, and a selection in light blue under white text. From the palette, they read
    // in a light theme too. A selection is the field's own colours swapped, so selected text
    // reads exactly as well as the rest, in any theme.
    setColour (juce::PopupMenu::headerTextColourId, role (ColourRole::texto));
    // If one of these two changes, the other has to follow, as must the field's background and
    // text above, or the swap no longer holds.
    setColour (juce::TextEditor::highlightColourId, role (ColourRole::texto));
    setColour (juce::TextEditor::highlightedTextColourId, role (ColourRole::placa));
}

bool TurquesaLookAndFeel::isStatusButton (const juce::Button& button)
{
    return button.getClickingTogglesState() || hasDotProperty (button);
}

bool TurquesaLookAndFeel::isOn (const juce::Button& button)
{
    // A plain button whose toggle state happens to be true still counts as off, since it has no
    // dot to show it.
    return button.getToggleState() && isStatusButton (button);
}

// The colour handed in is ignored: the fill starts from the palette, so a buttonColourId set on a
// single button has no effect here.
void TurquesaLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = static_cast<float> (button.getWidth());
    const auto h = static_cast<float> (button.getHeight());
    // One pixel stays free on each side: an 84 by 26 button is filled over 82 by 24. The floor at
    // 0 keeps a button narrower than 2 pixels from getting a negative size.
    const juce::Rectangle<float> bounds (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
    const bool on = isOn (button);

    auto fill = role (ColourRole::placa);

    // The tint for "on" comes before the brightening for hover or press, so that the mouse gives a
    // visible answer in both states.
    if (on)
        fill = fill.interpolatedWith (role (ColourRole::acento), 0.2f);

    if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
        fill = fill.brighter (0.12f);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 4.0f);

    if (on)
    {
        g.setColour (role (ColourRole::acento).withAlpha (0.4f));
        g.drawRoundedRectangle (juce::Rectangle<float> (1.5f, 1.5f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, h - 3.0f)),
                                4.0f,
                                1.0f);
    }

    // The ring is opt-in: without the property the button paints none, even when focused. Half the
    // thickness is taken off each side so that a line centred on that edge stays within the
    // button, where painting is clipped.
    if (button.hasKeyboardFocus (false) && static_cast<bool> (button.getProperties().getWithDefault (ringWhenFocusedProperty, false)))
        paintFocusRing (g, button.getLocalBounds().toFloat().reduced (focusRingThickness * 0.5f));
}

juce::Font TurquesaLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    const auto caption = button.getButtonText();

    // A lone symbol or digit is drawn larger, because at caption size it would look lost: "+" gets
    // 15, while "A", "OK" and an empty caption get 11.
    if (caption.length() == 1 && std::iswalpha (static_cast<wint_t> (caption[0])) == 0)
        return boldFont (15.0f);

    return boldFont (11.0f);
}

void TurquesaLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    const int w = button.getWidth();
    const int h = button.getHeight();
    const auto caption = button.getButtonText();

    if (isStatusButton (button))
    {
        const bool state = button.getToggleState();
        // The caption counts for at most the width minus 20, which keeps the dot inside a narrow
        // button: at a width of 84 the cap is 64.
        const float tw = juce::jmin (juce::GlyphArrangement::getStringWidth (font, caption),
                                     static_cast<float> (w - 6 - 14));
        // Dot (6), gap (6) and caption are centred as one group. With w = 84 and tw = 30, x0 = 42
        // - 21 = 21: the dot spans 21 to 27 and the caption starts at 33.
        const float x0 = static_cast<float> (w / 2) - (tw + 6.0f + 6.0f) * 0.5f;

        g.setColour (state ? role (ColourRole::acento) : role (ColourRole::placa).brighter (0.35f));
        g.fillEllipse (x0, static_cast<float> (h / 2) - 3.0f, 6.0f, 6.0f);

        const int tx = juce::jmin (static_cast<int> (x0 + 12.0f), w);

        auto captionColour = role (ColourRole::texto);

        if (! state && ! shouldDrawButtonAsHighlighted)
            captionColour = captionColour.withAlpha (0.8f);

        g.setColour (captionColour);
        // A caption wider than its box is squeezed to as little as 70% of its width before it is
        // shortened, and stays on one line.
        g.drawFittedText (caption, juce::Rectangle<int> (tx, 0, juce::jmax (0, w - tx - 4), h), juce::Justification::centredLeft, 1, 0.7f);
        return;
    }

    const auto& properties = button.getProperties();
    // The text is read as hexadecimal AARRGGBB; the theme editor sets it on its save button to
    // preview the accent colour.
    auto captionColour = properties.contains ("colour")
                             ? juce::Colour::fromString (properties["colour"].toString())
                             : role (ColourRole::texto);

    // withAlpha replaces the alpha instead of scaling it, so the alpha of a "colour" property
    // counts only while the button is highlighted.
    if (! shouldDrawButtonAsHighlighted)
        captionColour = captionColour.withAlpha (0.85f);

    g.setColour (captionColour);
    g.drawText (caption, juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h)), juce::Justification::centred, false);
}

juce::Font TurquesaLookAndFeel::getPopupMenuFont()
{
    return boldFont (13.0f);
}

TurquesaLookAndFeel::PopupItemLayout TurquesaLookAndFeel::popupItemLayout (juce::Rectangle<int> area, bool hasSubMenu, float fontHeight)
{
    // The framework's item geometry, with a gap between the tick and the text: without it the
    // tick touches the first letter.
    auto r = area.reduced (1);
    // The side padding shrinks with the item: 5 pixels each side from a width of 100 upwards, 3 at
    // a width of 60.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    // The font may fill the row's height divided by 1.3. For a 200 by 24 item and font height 14,
    // r is 188 by 22, so the tick column is 22 / 1.3, rounded to 17, and the gap is 7. After the 3
    // pixels at the right, 161 are left for the text, or 153 with a submenu arrow.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;
    const auto height = juce::jmin (fontHeight, maxFontHeight);

    PopupItemLayout layout;
    layout.tick = r.removeFromLeft (juce::roundToInt (maxFontHeight));
    r.removeFromLeft (juce::roundToInt (height * 0.5f));

    if (hasSubMenu)
        r.removeFromRight ((int) (0.6f * height));

    r.removeFromRight (3);
    layout.text = r;
    return layout;
}

void TurquesaLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The framework draws separators, the highlight, icons and submenu arrows; the tick and
    // the text are placed here.
    if (isSeparator || icon != nullptr)
    {
        juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon, textColour);
        return;
    }

    // Called with no tick and empty texts, so that only the background, the highlight and the
    // submenu arrow are painted. It has to come first, or the highlight would cover the tick and
    // text drawn below.
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, false, isActive, isHighlighted, false, hasSubMenu, {}, {}, nullptr, textColour);

    auto font = getPopupMenuFont();
    const auto layout = popupItemLayout (area, hasSubMenu, font.getHeight());
    // The same cap as in popupItemLayout, where reduced (1) also takes 2 off the height. In a row
    // 15 high, a font of 13 shrinks to 13 / 1.3 = 10.
    font.setHeight (juce::jmin (font.getHeight(), (float) (area.getHeight() - 2) / 1.3f));

    // The highlight colour wins over an item's own textColour. An inactive item never gets it: it
    // keeps its normal colour at half strength, even under the mouse.
    if (isHighlighted && isActive)
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    else
        g.setColour ((textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId)).withMultipliedAlpha (isActive ? 1.0f : 0.5f));

    if (isTicked)
    {
        const auto tickArea = layout.tick.toFloat();
        const auto tick = getTickShape (1.0f);
        // A fifth of the width is taken off each side, so a column of 17 leaves 10.2 for the tick,
        // which is scaled with its proportions kept.
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea.reduced (tickArea.getWidth() / 5, 0), true));
    }

    g.setFont (font);
    g.drawFittedText (text, layout.text, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // Derived from the font already capped to the row, so the shortcut shrinks along with the
        // text.
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, layout.text, juce::Justification::centredRight, true);
    }
}

void TurquesaLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    // The framework's version assigns both sizes, so the extra width can only be added after it.
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);

    // Room for the gap after the tick.
    if (! isSeparator)
        idealWidth += juce::roundToInt (getPopupMenuFont().getHeight() * 0.5f);
}

// The framework's button area is ignored: the arrow has a fixed place at the right edge, which
// positionComboBoxText has to leave free. The chosen item's text is not drawn here, as it is a
// label of its own.
void TurquesaLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    g.setColour (role (ColourRole::placa));
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), 4.0f);

    juce::Path arrow;
    // A triangle pointing down, 8 wide and 5 high, which ends 8 pixels short of the right edge.
    arrow.addTriangle (w - 16.0f, h * 0.5f - 2.0f, w - 8.0f, h * 0.5f - 2.0f, w - 12.0f, h * 0.5f + 3.0f);
    g.setColour (role (ColourRole::rotulos));
    g.fillPath (arrow);
}

juce::Font TurquesaLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return boldFont (12.0f);
}

void TurquesaLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label ends at 6 + (width - 24) = width - 18, which is 2 pixels before the arrow of
    // drawComboBox begins.
    label.setBounds (6, 0, box.getWidth() - 24, box.getHeight());
    label.setFont (getComboBoxFont (box));
}

juce::Font TurquesaLookAndFeel::tooltipFont()
{
    return juce::Font (juce::FontOptions (13.0f));
}

juce::Point<int> TurquesaLookAndFeel::tooltipSize (const juce::String& tipText)
{
    // Has to be the font that drawTooltip sets, or the measured lines would not match the painted
    // ones. Sizes are rounded up, since rounding down could leave the box a fraction too narrow: a
    // widest line of 120.3 gives 121 + 16 = 137.
    const auto font = tooltipFont();
    const auto lines = juce::StringArray::fromLines (tipText);
    float widest = 0.0f;

    for (const auto& line : lines)
        widest = juce::jmax (widest, juce::GlyphArrangement::getStringWidth (font, line));

    // drawTooltip leaves 8 on each side and 4 above and below.
    return { (int) std::ceil (widest) + 16, (int) std::ceil (font.getHeight() * (float) lines.size()) + 8 };
}

juce::Rectangle<int> TurquesaLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> position, juce::Rectangle<int> parentArea)
{
    // Placed as the framework places its tips, on the side of the pointer away from the
    // nearer edge; only the size is this look-and-feel's.
    const auto size = tooltipSize (tipText);
    const int w = size.x, h = size.y;

    // In a parent area from 0 to 400, a tip 100 wide goes to 300 - 112 = 188 for a pointer at 300,
    // and to 100 + 24 = 124 for one at 100. The final constraint moves a tip that still sticks out
    // back into the area.
    return juce::Rectangle<int> (position.x > parentArea.getCentreX() ? position.x - (w + 12) : position.x + 24,
                                 position.y > parentArea.getCentreY() ? position.y - (h + 6) : position.y + 6,
                                 w,
                                 h)
        .constrainedWithin (parentArea);
}

void TurquesaLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (role (ColourRole::placa));
    // The whole window is filled, corners included, so no pixel of it is left unpainted.
    g.fillRect (0, 0, width, height);

    g.setFont (tooltipFont());
    g.setColour (role (ColourRole::texto));
    // The text box takes off 16 and 8, the same margins that tooltipSize adds, and lays out at
    // most four lines.
    g.drawFittedText (text, juce::Rectangle<int> (8, 4, juce::jmax (0, width - 16), juce::jmax (0, height - 8)), juce::Justification::centredLeft, 4);
}
} // namespace ui
