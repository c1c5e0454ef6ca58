// SPDX-License-Identifier: AGPL-3.0-or-later
// The look-and-feel's colour table, fonts and drawing. Drawing is checked by
// rendering into images (4 image pixels per unit, so that every element has fully covered
// pixels) and reading pixels at the points the design fixes. The renders are saved as PNG files
// under the build tree (tests/ui/renders).
#include "support/UiTestSupport.h"

#include "ui/TurquesaLookAndFeel.h"

using namespace uitest;

namespace
{
// The renders here pass no margin, so an image coordinate is simply the logical one times S: the
// arrow's left corner at x = 84 is checked against pixel 336, and a 1-unit line is 4 pixels thick.
constexpr float S = 4.0f; // image pixels per unit

// Looks the colour up at the moment of the call, so a value stored before setPalette keeps the old
// palette's colour. Tests that switch palettes compare with the new palette object instead.
juce::Colour role (ColourRole r) { return ui::tema::colour (r); }

/** A text button of the given size and caption, using the look-and-feel. */
struct ButtonUnderTest
{
    // The button receives a pointer to lf, so lf has to outlive this object. The tests meet this
    // by using the fixture's member.
    ButtonUnderTest (ui::TurquesaLookAndFeel& lf, const juce::String& caption, int w, int h)
    {
        button.setButtonText (caption);
        button.setSize (w, h);
        button.setLookAndFeel (&lf);
    }

    // Detaches the look-and-feel before the button member is destroyed, because a component should
    // not be left pointing at a look-and-feel that may go first.
    ~ButtonUnderTest() { button.setLookAndFeel (nullptr); }

    /** Renders background and caption as the framework's TextButton does, with the given flags. */
    Render render (ui::TurquesaLookAndFeel& lf, bool highlighted, bool down = false)
    {
        Render r ((float) button.getWidth(), (float) button.getHeight(), S);
        r.draw ([&] (juce::Graphics& g)
                {
            lf.drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), highlighted, down);
            lf.drawButtonText (g, button, highlighted, down); });
        return r;
    }

    juce::TextButton button;
};

/** Image region of a logical rectangle. */
juce::Rectangle<int> region (const Render& r, float x, float y, float w, float h)
{
    // Both corners are converted and then subtracted, so the size follows from the converted edges
    // rather than from a scaled width. At S = 4, (4, 4, 92, 16) becomes pixels 16 to 384 across
    // and 16 to 80 down.
    const auto tl = r.toImage (x, y);
    const auto br = r.toImage (x + w, y + h);
    return { tl.x, tl.y, br.x - tl.x, br.y - tl.y };
}

/** The colour of fully covered caption pixels: the pixel of the caption box that differs most
    from the fill. */
juce::Colour captionColour (const Render& r, juce::Rectangle<int> captionBox, juce::Colour fill)
{
    // Antialiased edge pixels are blends of fill and text, so the pixel furthest from the fill is
    // one the glyph covers completely. The box must leave out the status dot and the outline, or
    // one of those could be picked instead of the caption.
    return mostDifferent (r.image, captionBox, fill).colour;
}

} // namespace

// GoogleTest builds a new fixture for every test, so a colour table changed by applyPalette in one
// test does not reach the next.
class LookAndFeel : public FreshUser
{
protected:
    // Constructed before the test body runs, so its table is filled before any setPalette call in
    // that body. The tests about live colours depend on this gap between table and palette.
    ui::TurquesaLookAndFeel lf;
};

//==============================================================================
// Colour table

TEST_F (LookAndFeel, ColourTableHoldsTheTwentyFourEntriesOfThePalette)
{
    // The expected colour is a function of a palette rather than a fixed value, so the same list
    // can be checked against Turquesa and again against a second palette.
    struct Entry
    {
        int id;
        int expectedId; // the framework's number for the ID, to catch a wrong constant
        std::function<juce::Colour (const Palette&)> colour;
    };

    // Returns a closure that holds its own copy of r. Capturing by reference would leave it
    // pointing at a parameter that is gone once the outer lambda returns.
    auto from = [] (ColourRole r)
    { return [r] (const Palette& p)
      { return p[r]; }; };
    auto transparent = [] (const Palette&)
    { return juce::Colour (0x00000000u); };

    // The scroll bar thumb is the one entry computed from a role. brighter (0.2) divides each
    // channel's distance to 255 by 1.2, so 0x1f (31) becomes 255 − 224 / 1.2 ≈ 68, which is 0x44
    // in the literal checked further down.
    const std::vector<Entry> entries {
        { juce::ResizableWindow::backgroundColourId, 0x1005700, from (ColourRole::fondo) },
        { juce::TextButton::buttonColourId, 0x1000100, from (ColourRole::placa) },
        { juce::TextButton::textColourOffId, 0x1000102, from (ColourRole::texto) },
        { juce::TextButton::textColourOnId, 0x1000103, from (ColourRole::texto) },
        { juce::ComboBox::backgroundColourId, 0x1000b00, from (ColourRole::placa) },
        { juce::ComboBox::textColourId, 0x1000a00, from (ColourRole::texto) },
        { juce::ComboBox::outlineColourId, 0x1000c00, transparent },
        { juce::ComboBox::arrowColourId, 0x1000e00, from (ColourRole::rotulos) },
        { juce::PopupMenu::backgroundColourId, 0x1000700, from (ColourRole::panel) },
        { juce::PopupMenu::textColourId, 0x1000600, from (ColourRole::texto) },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x1000900, from (ColourRole::placa) },
        { juce::PopupMenu::highlightedTextColourId, 0x1000800, from (ColourRole::acento) },
        { juce::TextEditor::backgroundColourId, 0x1000200, from (ColourRole::placa) },
        { juce::TextEditor::textColourId, 0x1000201, from (ColourRole::texto) },
        { juce::TextEditor::outlineColourId, 0x1000205, transparent },
        { juce::TextEditor::focusedOutlineColourId, 0x1000206, from (ColourRole::acento) },
        { juce::CaretComponent::caretColourId, 0x1000204, from (ColourRole::acento) },
        { juce::ScrollBar::thumbColourId, 0x1000400, [] (const Palette& p)
          { return p[ColourRole::placa].brighter (0.2f); } },
        { juce::TooltipWindow::backgroundColourId, 0x1001b00, from (ColourRole::placa) },
        { juce::TooltipWindow::textColourId, 0x1001c00, from (ColourRole::texto) },
        { juce::AlertWindow::backgroundColourId, 0x1001800, from (ColourRole::panel) },
        { juce::AlertWindow::textColourId, 0x1001810, from (ColourRole::texto) },
        { juce::AlertWindow::outlineColourId, 0x1001820, from (ColourRole::placa) },
        { juce::Label::textColourId, 0x1000281, from (ColourRole::texto) },
        // The three that a light theme needs besides.
        { juce::PopupMenu::headerTextColourId, 0x1000601, from (ColourRole::texto) },
        { juce::TextEditor::highlightColourId, 0x1000202, from (ColourRole::texto) },
        { juce::TextEditor::highlightedTextColourId, 0x1000203, from (ColourRole::placa) },
    };
    // The 24 entries of the main table plus the three below them. A new table colour needs a line
    // in the list and a new count here.
    ASSERT_EQ (entries.size(), 27u);

    // Runs once per palette. isColourSpecified is asked separately from the colour itself, so an
    // ID that was never set is reported as such and not merely as a wrong value. The comparison
    // uses the whole ARGB number, alpha included.
    auto check = [&] (const Palette& p)
    {
        for (const auto& e : entries)
        {
            // Puts the ID in hex into the failure message, since the loop would otherwise not tell
            // which entry failed.
            SCOPED_TRACE (juce::String::toHexString (e.expectedId).toStdString());
            EXPECT_EQ (e.id, e.expectedId);
            EXPECT_TRUE (lf.isColourSpecified (e.id));
            EXPECT_EQ (lf.findColour (e.id).getARGB(), e.colour (p).getARGB());
        }
    };

    // The constructor copies Turquesa in.
    check (ui::tema::turquesa());

    // Turquesa's values written out: the thumb is its plates' colour ff1f2a2b brightened by
    // 0.2, and both outlines are fully transparent.
    EXPECT_EQ (lf.findColour (juce::ScrollBar::thumbColourId).getARGB(), 0xff444d4eu);
    EXPECT_EQ (lf.findColour (juce::ComboBox::outlineColourId).getARGB(), 0x00000000u);
    EXPECT_EQ (lf.findColour (juce::TextEditor::outlineColourId).getARGB(), 0x00000000u);

    // Another palette reaches the table only through applyPalette.
    const auto p = distinctPalette();
    ui::tema::setPalette (p);
    // The palette has already changed, yet the table still returns Turquesa's fondo. It takes the
    // applyPalette call on the next line to copy the new colours in.
    EXPECT_EQ (lf.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xff0c1112u);
    lf.applyPalette();
    check (p);
}

TEST_F (LookAndFeel, EveryOtherColourKeepsTheStockValue)
{
    // An untouched framework look-and-feel serves as the reference, so the expected values follow
    // the framework instead of being written out here.
    juce::LookAndFeel_V4 stock;
    ui::tema::setPalette (distinctPalette());
    lf.applyPalette();

    // The casts are needed because each class declares its colour IDs in its own enum, and a
    // braced list in a range-for must have a single element type. The distinct palette is applied
    // first so that a colour wrongly tied to a role would stand out from the stock one.
    for (const int id : { (int) juce::Slider::thumbColourId, (int) juce::Slider::trackColourId, (int) juce::Slider::rotarySliderFillColourId, (int) juce::ListBox::backgroundColourId, (int) juce::TextButton::buttonOnColourId, (int) juce::ToggleButton::tickColourId, (int) juce::ScrollBar::trackColourId, (int) juce::Label::backgroundColourId, (int) juce::ComboBox::buttonColourId, (int) juce::DocumentWindow::textColourId })
    {
        SCOPED_TRACE (juce::String::toHexString (id).toStdString());
        EXPECT_EQ (lf.findColour (id).getARGB(), stock.findColour (id).getARGB());
    }
}

//==============================================================================
// Fonts

TEST_F (LookAndFeel, BoldFontIsTheDefaultSansSerifInBold)
{
    const auto f = boldFont (11.0f);
    EXPECT_FLOAT_EQ (f.getHeight(), 11.0f);
    // Compares the framework's placeholder name for the default sans-serif. The real family is
    // only known once the typeface is resolved below.
    EXPECT_EQ (f.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (f.getTypefaceStyle(), "Bold");
    EXPECT_TRUE (f.isBold());

    // The machine's font: DejaVu Sans (fonts-dejavu-core). Without a font every text is blank.
    const auto typeface = f.getTypefacePtr();
    // An assertion rather than an expectation, because the following lines dereference the
    // pointer.
    ASSERT_NE (typeface, nullptr);
    // On a machine whose default sans-serif resolves to another family this fails. The expected
    // ink height in the tooltip test rests on the same font's proportions.
    EXPECT_EQ (typeface->getName(), "DejaVu Sans");
    EXPECT_EQ (typeface->getStyle(), "Bold");
    EXPECT_GT (juce::GlyphArrangement::getStringWidth (f, "MONO"), 20.0f);

    // The framework keeps heights within 0.1 … 10000.
    EXPECT_FLOAT_EQ (boldFont (0.01f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (boldFont (20000.0f).getHeight(), 10000.0f);
}

TEST_F (LookAndFeel, TextButtonFontIsFifteenForOneNonLetterElseEleven)
{
    struct Case
    {
        const char* caption;
        float height;
    };

    // The larger size needs both conditions, exactly one character and not a letter. A digit
    // therefore gets 15, while a single letter, the empty caption and two signs all stay at 11.
    for (const auto& c : { Case { "?", 15.0f }, Case { "+", 15.0f }, Case { "1", 15.0f }, Case { "A", 11.0f }, Case { "x", 11.0f }, Case { "MONO", 11.0f }, Case { "\xc3\x98 L", 11.0f }, Case { "", 11.0f }, Case { "??", 11.0f } })
    {
        SCOPED_TRACE (c.caption);
        // The caption is decoded explicitly as UTF-8 because one case has bytes above 127. Its
        // first two bytes form one letter, so that caption counts three characters, not four.
        juce::TextButton b (juce::String (juce::CharPointer_UTF8 (c.caption)));

        for (const int buttonHeight : { 10, 24, 200 }) // the button height is not used
        {
            const auto f = lf.getTextButtonFont (b, buttonHeight);
            EXPECT_FLOAT_EQ (f.getHeight(), c.height);
            EXPECT_EQ (f.getTypefaceStyle(), "Bold");
        }
    }
}

TEST_F (LookAndFeel, ComboBoxAndPopupMenuFonts)
{
    juce::ComboBox box;

    // The heights are spread widely so that a font size derived from the box height would fail at
    // one of them.
    for (const int h : { 10, 24, 100 })
    {
        box.setSize (120, h);
        EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 12.0f);
        EXPECT_EQ (lf.getComboBoxFont (box).getTypefaceStyle(), "Bold");
    }

    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 13.0f);
    EXPECT_EQ (lf.getPopupMenuFont().getTypefaceStyle(), "Bold");
}

//==============================================================================
// Combo box

TEST_F (LookAndFeel, ComboBoxTextSitsInsideAndArrowIsATriangleTwelveFromTheRight)
{
    juce::ComboBox box;
    box.setSize (100, 24);
    juce::Label label;
    lf.positionComboBoxText (box, label);
    // The label takes 24 off the box width, 100 − 24 = 76, and starts at 6. It therefore ends at
    // 82, two units short of the arrow's left corner at 84.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (6, 0, 76, 24));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.0f);
    EXPECT_EQ (label.getFont().getTypefaceStyle(), "Bold");

    Render r (100, 24, S);
    r.draw ([&] (juce::Graphics& g)
            { lf.drawComboBox (g, 100, 24, false, 0, 0, 100, 24, box); });
    r.save ("combobox_100x24");

    const auto placa = role (ColourRole::placa);
    const auto rotulos = role (ColourRole::rotulos);

    // Plate: rounded rectangle (1, 1, 98, 22), corner 4, no outline.
    EXPECT_TRUE (colourNear (r.at (50, 12), placa, 0));
    EXPECT_TRUE (colourNear (r.at (1.5f, 12), placa, 0)); // left edge, no outline
    EXPECT_TRUE (colourNear (r.at (50, 1.2f), placa, 0)); // top edge
    EXPECT_EQ (r.at (0.5f, 12).getAlpha(), 0); // outside the plate
    EXPECT_EQ (r.at (99.5f, 12).getAlpha(), 0);
    // The corner arc has its centre at (5, 5) and radius 4. The point (1.1, 1.1) is about 5.5 from
    // that centre, so it lies outside the arc although it is inside the plate's rectangle.
    EXPECT_EQ (r.at (1.1f, 1.1f).getAlpha(), 0); // rounded corner

    // Arrow: corners (84, 10), (92, 10), (88, 15).
    EXPECT_TRUE (colourNear (r.at (88, 11), rotulos, 0));
    // At y = 10.2 the slanted left side has moved in by only 4 × 0.2 / 5 = 0.16, to x = 84.16, so
    // 85 is well inside the triangle. The point at 91 mirrors it.
    EXPECT_TRUE (colourNear (r.at (85, 10.2f), rotulos, 0));
    EXPECT_TRUE (colourNear (r.at (91, 10.2f), rotulos, 0));
    // At y = 14.5 the triangle is only 0.8 units wide, about three pixels, and it narrows further
    // within the pixel row. That is why this check allows a wide tolerance.
    EXPECT_TRUE (colourNear (r.at (88, 14.5f), rotulos, 40)); // near the tip, partly covered
    EXPECT_TRUE (colourNear (r.at (88, 9.7f), placa, 0)); // above the top edge
    EXPECT_TRUE (colourNear (r.at (88, 15.3f), placa, 0)); // below the tip
    EXPECT_TRUE (colourNear (r.at (83.7f, 11), placa, 0)); // left of the left corner
    EXPECT_TRUE (colourNear (r.at (92.3f, 11), placa, 0)); // right of the right corner

    // The search area stays inside the plate, clear of its edges and rounded corners, so the only
    // pixels that can differ from placa belong to the arrow. With tolerance 0 even faintly covered
    // pixels count.
    const auto arrow = differingBounds (r.image, region (r, 4, 4, 92, 16), placa, 0);
    EXPECT_EQ (arrow.getX(), (int) (84 * S));
    EXPECT_EQ (arrow.getRight(), (int) (92 * S));
    EXPECT_EQ (arrow.getY(), (int) (10 * S));
    // The tip narrows to a point, so its last pixel row may be covered too little to register. One
    // pixel of slack allows for that.
    EXPECT_NEAR (arrow.getBottom(), 15 * S, 1.0f);

    // Colours come from the palette at the call, not from the table.
    ui::tema::setPalette (distinctPalette());
    // Draws into a second image with the new palette set but applyPalette not called. An override
    // that read the table would still paint Turquesa's colours here.
    Render live (100, 24, S);
    live.draw ([&] (juce::Graphics& g)
               { lf.drawComboBox (g, 100, 24, false, 0, 0, 100, 24, box); });
    EXPECT_TRUE (colourNear (live.at (50, 12), distinctPalette()[ColourRole::placa], 0));
    EXPECT_TRUE (colourNear (live.at (88, 11), distinctPalette()[ColourRole::rotulos], 0));
}

//==============================================================================
// Buttons

TEST_F (LookAndFeel, StatusButtonOnHasTintedFillAccentOutlineAccentDotAndFullCaption)
{
    ButtonUnderTest b (lf, "MONO", 80, 24);
    // A button that toggles on click is drawn as a status button, with a dot beside the caption.
    // The state is then set without notification, so only the drawing is involved.
    b.button.setClickingTogglesState (true);
    b.button.setToggleState (true, juce::dontSendNotification);

    auto r = b.render (lf, false);
    r.save ("button_status_on");

    // The plate colour moved a fifth of the way towards acento. Later checks allow a difference of
    // 1 for rounding in the mix.
    const auto fill = role (ColourRole::placa).interpolatedWith (role (ColourRole::acento), 0.2f);
    const auto acento = role (ColourRole::acento);

    // Fill inside, away from dot and caption.
    EXPECT_TRUE (colourNear (r.at (3, 12), fill, 1));
    EXPECT_TRUE (colourNear (r.at (77, 12), fill, 1));

    // Outline: a 1-unit line at 1.5 (covering 1 … 2) in acento at alpha 0x66 over the fill.
    EXPECT_EQ (acento.withAlpha (0.4f).getAlpha(), 0x66);
    // The line is translucent (0.4 × 255 = 102 = 0x66) and lies on the fill, so the expected pixel
    // is the blend of both and not acento itself.
    const auto outline = over (fill, acento.withAlpha ((juce::uint8) 0x66));
    EXPECT_TRUE (colourNear (r.at (1.5f, 12), outline, 2));
    EXPECT_TRUE (colourNear (r.at (78.5f, 12), outline, 2));
    EXPECT_TRUE (colourNear (r.at (40, 1.5f), outline, 2));
    EXPECT_TRUE (colourNear (r.at (40, 22.5f), outline, 2));
    EXPECT_EQ (r.at (0.5f, 12).getAlpha(), 0); // nothing outside (1, 1, w − 2, h − 2)

    // Dot: (x0, h/2 − 3, 6, 6) with x0 = w/2 − (tw + 12) / 2.
    const float tw = juce::GlyphArrangement::getStringWidth (boldFont (11.0f), "MONO");
    // Dot and caption are centred as one group: 6 for the dot, 6 for the gap and tw for the text.
    // With tw = 36, x0 would be 40 − 24 = 16, the dot would span 16 to 22 and the caption would
    // start at 28.
    const float x0 = 40.0f - (tw + 12.0f) * 0.5f;
    EXPECT_TRUE (colourNear (r.at (x0 + 3.0f, 12.0f), acento, 1));
    EXPECT_TRUE (colourNear (r.at (x0 + 1.0f, 12.0f), acento, 1));
    EXPECT_TRUE (colourNear (r.at (x0 + 3.0f, 9.6f), acento, 40));
    EXPECT_TRUE (colourNear (r.at (x0 - 0.6f, 12.0f), fill, 1)); // left of the dot
    EXPECT_TRUE (colourNear (r.at (x0 + 3.0f, 8.5f), fill, 1)); // above the dot

    // Caption in full texto, starting at tx = x0 + 12.
    const int tx = (int) (x0 + 12.0f);
    // The box runs from the caption's start to 4 units before the right edge. This keeps out the
    // dot, whose acento could differ from the fill more than the text does.
    const auto caption = region (r, (float) tx, 5, 80.0f - (float) tx - 4.0f, 14);
    EXPECT_TRUE (colourNear (captionColour (r, caption, fill), role (ColourRole::texto), 3));
    // Starts half a unit right of the dot, which ends at x0 + 6, and stops at 77.5, before the
    // outline begins at 78. What is found in between is caption ink, and the threshold of 24 skips
    // faint antialiasing.
    const auto ink = differingBounds (r.image, region (r, x0 + 6.5f, 5, 77.5f - x0 - 6.5f, 14), fill, 24);
    // The text start is truncated to a whole unit before scaling, and one further pixel is allowed
    // for antialiasing at the first glyph's edge.
    EXPECT_GE (ink.getX(), (int) ((float) tx * S) - 1);
    EXPECT_LE (ink.getRight(), (int) (76 * S));
}

TEST_F (LookAndFeel, StatusButtonOffHasPlainFillNoOutlineDimDotAndCaptionAtAlphaCC)
{
    ButtonUnderTest b (lf, "MONO", 80, 24);
    b.button.setClickingTogglesState (true);

    auto r = b.render (lf, false);
    r.save ("button_status_off");

    const auto placa = role (ColourRole::placa);
    EXPECT_TRUE (colourNear (r.at (3, 12), placa, 0));
    EXPECT_TRUE (colourNear (r.at (1.5f, 12), placa, 0)); // no outline
    EXPECT_TRUE (colourNear (r.at (40, 1.5f), placa, 0));

    const float tw = juce::GlyphArrangement::getStringWidth (boldFont (11.0f), "MONO");
    const float x0 = 40.0f - (tw + 12.0f) * 0.5f;
    // In the off state the dot is still drawn, in a lighter shade of the plate instead of acento,
    // so the caption keeps the same position in both states.
    EXPECT_TRUE (colourNear (r.at (x0 + 3.0f, 12.0f), placa.brighter (0.35f), 1));

    const int tx = (int) (x0 + 12.0f);
    const auto caption = region (r, (float) tx, 5, 80.0f - (float) tx - 4.0f, 14);
    // The caption is translucent as well, 0.8 × 255 = 204 = 0xcc, so even a fully covered glyph
    // pixel shows the blend with the plate.
    const auto dimText = over (placa, role (ColourRole::texto).withAlpha ((juce::uint8) 0xcc));
    EXPECT_EQ (role (ColourRole::texto).withAlpha (0.8f).getAlpha(), 0xcc);
    EXPECT_TRUE (colourNear (captionColour (r, caption, placa), dimText, 3));
}

TEST_F (LookAndFeel, StatusButtonUnderTheMouseIsBrighterAndItsCaptionFull)
{
    ButtonUnderTest b (lf, "MONO", 80, 24);
    b.button.setClickingTogglesState (true);

    const float tw = juce::GlyphArrangement::getStringWidth (boldFont (11.0f), "MONO");
    const float x0 = 40.0f - (tw + 12.0f) * 0.5f;
    const int tx = (int) (x0 + 12.0f);

    // Off, highlighted.
    {
        auto r = b.render (lf, true);
        r.save ("button_status_off_highlighted");
        const auto fill = role (ColourRole::placa).brighter (0.12f);
        EXPECT_TRUE (colourNear (r.at (3, 12), fill, 0));
        const auto caption = region (r, (float) tx, 5, 80.0f - (float) tx - 4.0f, 14);
        EXPECT_TRUE (colourNear (captionColour (r, caption, fill), role (ColourRole::texto), 3));
    }

    // On, down (not highlighted): the down flag brightens the fill as well, the caption stays.
    b.button.setToggleState (true, juce::dontSendNotification);
    {
        auto r = b.render (lf, false, true);
        // The order matters: the tint is mixed first and the result brightened. Brightening placa
        // alone and then mixing in acento would give another colour, because acento's share would
        // stay as it was.
        const auto fill = role (ColourRole::placa).interpolatedWith (role (ColourRole::acento), 0.2f).brighter (0.12f);
        EXPECT_TRUE (colourNear (r.at (3, 12), fill, 1));
    }
}

TEST_F (LookAndFeel, DotPropertyMakesAStatusButtonWithoutClickToggling)
{
    ButtonUnderTest b (lf, "TIPS", 80, 24);
    // The property alone selects the status look. It suits a button whose state is set by code and
    // must not flip when clicked.
    b.button.getProperties().set ("dot", true);
    b.button.setToggleState (true, juce::dontSendNotification);

    auto r = b.render (lf, false);
    r.save ("button_dot_property_on");

    const auto fill = role (ColourRole::placa).interpolatedWith (role (ColourRole::acento), 0.2f);
    EXPECT_TRUE (colourNear (r.at (3, 12), fill, 1));

    const float tw = juce::GlyphArrangement::getStringWidth (boldFont (11.0f), "TIPS");
    const float x0 = 40.0f - (tw + 12.0f) * 0.5f;
    EXPECT_TRUE (colourNear (r.at (x0 + 3.0f, 12.0f), role (ColourRole::acento), 1));
}

TEST_F (LookAndFeel, ToggledPlainButtonIsDrawnOffWithCentredCaptionAndNoDot)
{
    ButtonUnderTest b (lf, "ABOUT", 80, 24);
    b.button.setToggleState (true, juce::dontSendNotification);
    // Guards the premise of the test. With click toggling on, this would be a status button and
    // the toggled state would show as tint, outline and dot.
    ASSERT_FALSE (b.button.getClickingTogglesState());

    auto r = b.render (lf, false);
    r.save ("button_plain_toggled");

    const auto placa = role (ColourRole::placa);
    EXPECT_TRUE (colourNear (r.at (3, 12), placa, 0));
    EXPECT_TRUE (colourNear (r.at (1.5f, 12), placa, 0)); // no outline

    // Caption centred: its ink is centred in the button, and nothing else is drawn.
    const auto ink = differingBounds (r.image, region (r, 2, 5, 76, 14), placa, 24);
    // Stops here if nothing was drawn, since the centre of an empty rectangle would only produce a
    // misleading failure below.
    ASSERT_FALSE (ink.isEmpty());
    // Compares ink, not the layout box. The space around the glyphs varies with the letters, so
    // the centre may be up to 1.5 units, or 6 pixels, away from 160.
    EXPECT_NEAR (ink.getCentreX(), 40 * S, 1.5f * S);
    EXPECT_NEAR (ink.getCentreY(), 12 * S, 1.5f * S);

    // Caption texto at alpha 0xD9.
    EXPECT_EQ (role (ColourRole::texto).withAlpha (0.85f).getAlpha(), 0xd9);
    // Here 0.85 × 255 = 216.75 rounds to 217 = 0xd9. The ink rectangle can serve directly as the
    // caption box because a plain button has no dot or outline to exclude.
    EXPECT_TRUE (colourNear (captionColour (r, ink, placa), over (placa, role (ColourRole::texto).withAlpha ((juce::uint8) 0xd9)), 3));
}

TEST_F (LookAndFeel, PlainButtonCaptionTakesTheColourProperty)
{
    ButtonUnderTest b (lf, "SAVE", 80, 24);
    // The property holds the colour as ARGB hex text, not as a number. The drawing code has to
    // turn it into the same colour as the literal two lines down.
    b.button.getProperties().set ("colour", "ff3cc8b4");
    const auto placa = role (ColourRole::placa);
    const auto acento = juce::Colour (0xff3cc8b4u);

    {
        auto r = b.render (lf, false);
        r.save ("button_plain_colour");
        const auto ink = differingBounds (r.image, region (r, 2, 5, 76, 14), placa, 24);
        // The property replaces only the hue: the resting alpha of 0xd9 applies to it just as it
        // does to texto.
        EXPECT_TRUE (colourNear (captionColour (r, ink, placa), over (placa, acento.withAlpha ((juce::uint8) 0xd9)), 3));
    }
    {
        auto r = b.render (lf, true);
        r.save ("button_plain_colour_highlighted");
        const auto fill = placa.brighter (0.12f);
        const auto ink = differingBounds (r.image, region (r, 2, 5, 76, 14), fill, 24);
        // Under the mouse the caption becomes opaque, so the expected colour is the property's
        // own, with no blend. The fill it is measured against is the brightened one.
        EXPECT_TRUE (colourNear (captionColour (r, ink, fill), acento, 3));
    }

    // Without the property: texto at 0xD9, full under the mouse.
    b.button.getProperties().remove ("colour");
    {
        auto r = b.render (lf, true);
        const auto fill = placa.brighter (0.12f);
        const auto ink = differingBounds (r.image, region (r, 2, 5, 76, 14), fill, 24);
        EXPECT_TRUE (colourNear (captionColour (r, ink, fill), role (ColourRole::texto), 3));
    }
}

TEST_F (LookAndFeel, WideStatusCaptionIsSqueezedBetweenDotAndRightEdge)
{
    ButtonUnderTest b (lf, "A VERY LONG STATUS CAPTION", 60, 24);
    b.button.setClickingTogglesState (true);
    b.button.setToggleState (true, juce::dontSendNotification);
    // Makes sure the text is wider than the 40 units left for it. With a shorter caption the limit
    // would not come into play and the test would prove nothing.
    ASSERT_GT (juce::GlyphArrangement::getStringWidth (boldFont (11.0f), b.button.getButtonText()), 40.0f);

    auto r = b.render (lf, false);
    r.save ("button_status_wide_caption");

    // tw is limited to w − 20 = 40, so x0 = 30 − 26 = 4; the caption box is (16, 0, 40, 24).
    const auto fill = role (ColourRole::placa).interpolatedWith (role (ColourRole::acento), 0.2f);
    // With x0 = 4 the dot spans 4 to 10, so its centre is at 7. The dot keeps its size and only
    // the caption is squeezed.
    EXPECT_TRUE (colourNear (r.at (7.0f, 12.0f), role (ColourRole::acento), 1)); // dot centre

    // Begins just past the dot's right edge at 10 and ends at 57.5, before the outline at 58, so
    // neither is counted as caption ink.
    const auto ink = differingBounds (r.image, region (r, 10.5f, 5, 47, 14), fill, 24);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_GE (ink.getX(), (int) (16 * S) - 1);
    EXPECT_LE (ink.getRight(), (int) (56 * S) + 1);
    // Checks the strip between the end of the caption box at 56 and the outline at 58. Text that
    // ran over its box would leave ink here.
    EXPECT_EQ (countDifferent (r.image, region (r, 56.5f, 5, 1.5f, 14), fill, 24), 0);
}

TEST_F (LookAndFeel, ButtonDrawingIsWiredIntoTheFrameworksTextButton)
{
    // The framework's own painting of a TextButton goes through the overrides.
    juce::TextButton button ("MONO");
    button.setClickingTogglesState (true);
    button.setToggleState (true, juce::dontSendNotification);
    button.setBounds (0, 0, 80, 24);
    button.setLookAndFeel (&lf);

    Render r (80, 24, S);
    // Lets the framework choose what to call, so an override whose signature did not match the
    // virtual method would leave the stock drawing and fail the fill and dot checks.
    r.draw ([&] (juce::Graphics& g)
            { button.paintEntireComponent (g, false); });
    // This test uses a bare button without the helper's destructor, so it detaches the
    // look-and-feel by hand. It does so before the checks, while both objects are certainly alive.
    button.setLookAndFeel (nullptr);
    r.save ("button_painted_by_framework");

    const auto fill = role (ColourRole::placa).interpolatedWith (role (ColourRole::acento), 0.2f);
    EXPECT_TRUE (colourNear (r.at (3, 12), fill, 1));
    const float tw = juce::GlyphArrangement::getStringWidth (boldFont (11.0f), "MONO");
    EXPECT_TRUE (colourNear (r.at (40.0f - (tw + 12.0f) * 0.5f + 3.0f, 12.0f), role (ColourRole::acento), 1));
}

TEST_F (LookAndFeel, ButtonDrawingReadsTheLivePaletteNotTheTable)
{
    ButtonUnderTest b (lf, "MONO", 80, 24);
    const auto p = distinctPalette();
    ui::tema::setPalette (p); // no applyPalette

    auto r = b.render (lf, false);
    // The helper passes the table's buttonColourId, still Turquesa's here, as the background
    // argument. Finding the new placa shows that the override takes its fill from the palette and
    // not from that argument.
    EXPECT_TRUE (colourNear (r.at (3, 12), p[ColourRole::placa], 0));
}

//==============================================================================
// Tooltips

TEST_F (LookAndFeel, TooltipFillsPlacaAndWritesTextoInsideTheInsetBox)
{
    Render r (200, 40, S);
    r.draw ([&] (juce::Graphics& g)
            { lf.drawTooltip (g, "Drag to change the trim", 200, 40); });
    r.save ("tooltip_200x40");

    const auto placa = role (ColourRole::placa);

    // Whole area, square corners.
    for (const auto p : { juce::Point<float> (0.1f, 0.1f), { 199.9f, 0.1f }, { 0.1f, 39.9f }, { 199.9f, 39.9f }, { 150, 20 } })
        EXPECT_TRUE (colourNear (r.at (p.x, p.y), placa, 0));

    // Text in (8, 4, 184, 32), left-aligned and vertically centred, in texto.
    const auto ink = differingBounds (r.image, r.image.getBounds(), placa, 24);
    ASSERT_FALSE (ink.isEmpty());
    // The text box is the tooltip area inset by 8 at the sides and 4 at top and bottom: 200 − 16 =
    // 184 wide and 40 − 8 = 32 high.
    EXPECT_TRUE (region (r, 8, 4, 184, 32).contains (ink));
    EXPECT_NEAR (ink.getX(), 8 * S, 1.5f * S);
    EXPECT_NEAR (ink.getCentreY(), 20 * S, 2.0f * S);
    EXPECT_TRUE (colourNear (mostDifferent (r.image, ink, placa).colour, role (ColourRole::texto), 3));

    // The font: plain, height 13 (cap height of DejaVu Sans 13 is about 9.5 units).
    EXPECT_NEAR ((float) ink.getHeight() / S, 13.0f * 0.73f, 1.6f);
}

TEST_F (LookAndFeel, LongTooltipWrapsOntoAtMostFourLines)
{
    Render r (120, 80, S);
    r.draw ([&] (juce::Graphics& g)
            { lf.drawTooltip (g, "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen", 120, 80); });
    r.save ("tooltip_wrapped");

    const auto ink = differingBounds (r.image, r.image.getBounds(), role (ColourRole::placa), 24);
    // The same insets as for the short tooltip, here 120 − 16 = 104 by 80 − 8 = 72. Wrapped text
    // must stay inside them on every side.
    EXPECT_TRUE (region (r, 8, 4, 104, 72).contains (ink));
    // The limit is 32.5 units. Two lines at height 13 take about 26, so passing it needs at least
    // three.
    EXPECT_GT ((float) ink.getHeight() / S, 13.0f * 2.5f); // several lines
}

TEST_F (LookAndFeel, TooltipNarrowerThanSixteenHasNoTextBox)
{
    // The side insets take 2 × 8 = 16 units, more than the width of 12, so no room for text
    // remains.
    Render r (12, 40, S);
    r.draw ([&] (juce::Graphics& g)
            { lf.drawTooltip (g, "Tip", 12, 40); });
    // Tolerance 0 over the whole image: a single pixel of text would fail this, and the background
    // must still be filled completely.
    EXPECT_EQ (countDifferent (r.image, r.image.getBounds(), role (ColourRole::placa), 0), 0);
}
