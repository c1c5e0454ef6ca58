// SPDX-License-Identifier: AGPL-3.0-or-later
#include "CanvasPaint.h"

#include "plugin/LevelText.h"
#include "plugin/Texts.h"
#include "ui/BoldFont.h"
#include "ui/DrawDial.h"
#include "ui/MonoFont.h"
#include "ui/tema/Palette.h"

namespace CanvasPaint
{
namespace
{
    // Paints the canvas parts around the meter, taking positions from CanvasLayout and values from
    // the parameters. Colours are looked up by role on each paint instead of being stored, so a
    // repaint is enough to show a new palette. The bands, the dials and the trim's value plate are
    // first tested against the clip region, which spares that work when only another area is being
    // repainted. Nothing here keeps state between calls.
    juce::Colour role (ColourRole r)
    {
        return ui::tema::colour (r);
    }

    /** Position of a parameter's value in its range, 0 … 1, as the dials show it. */
    float proportionOf (const juce::AudioParameterFloat& param)
    {
        const auto& range = param.getNormalisableRange();
        // Snapping first brings the value onto the range's steps and inside its limits, so the
        // conversion receives a legal value.
        return range.convertTo0to1 (range.snapToLegalValue (param.get()));
    }

    /** A knob's caption, in the band just above its dial, centred over its value row. */
    void knobLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> valueRow, juce::Rectangle<int> knob)
    {
        g.setColour (role (ColourRole::rotulos));
        g.setFont (boldFont (10.0f));
        // The width comes from the value row, not the dial, which leaves a long caption more room.
        // The text box ends 4 units above the knob: for a knob at y = 76 it spans 60 to 72.
        g.drawText (text, juce::Rectangle<float> ((float) valueRow.getX(), (float) knob.getY() - 16.0f, (float) valueRow.getWidth(), 12.0f), juce::Justification::centred, true);
    }
} // namespace

void topBand (juce::Graphics& g, const CanvasLayout& layout, const juce::Drawable* emblem)
{
    if (! g.clipRegionIntersects (layout.topBand))
        return;

    g.setColour (role (ColourRole::panel));
    g.fillRect (layout.topBand);

    // Without an emblem the band is still drawn, and the title keeps its place.
    if (emblem != nullptr)
        emblem->drawWithin (g, { 10.0f, 10.0f, 28.0f, 28.0f }, juce::RectanglePlacement::centred, 1.0f);

    g.setColour (role (ColourRole::texto));
    g.setFont (boldFont (18.0f));
    g.drawText (FixedText::title, juce::Rectangle<float> (52.0f, 0.0f, 80.0f, 48.0f), juce::Justification::centredLeft, true);

    const int langX = layout.langButton.getX();
    g.setColour (role (ColourRole::rotulos));
    g.setFont (boldFont (12.0f));
    // The width shrinks with the language button's position: at langX = 422 the text starts at 126
    // and is 286 wide, ending at 412, 10 units before the button. The limits keep the width from
    // going negative.
    g.drawText (text (Text::subtitle),
                juce::Rectangle<float> ((float) juce::jmin (126, langX - 10), 0.0f, (float) juce::jmax (0, langX - 136), 48.0f),
                juce::Justification::centredLeft,
                true);
}

void trim (juce::Graphics& g, const CanvasLayout& layout, const juce::AudioParameterFloat& trim)
{
    const auto dial = layout.trimKnob.reduced (4);

    // The test area is 2 units larger than the dial on every side, so a repaint that only touches
    // its rim still redraws it.
    if (g.clipRegionIntersects (dial.expanded (2)))
        drawDial (g, dial.toFloat(), proportionOf (trim), role (ColourRole::destacado), 0.5f, 1.0f, true);

    knobLabel (g, FixedText::trim, layout.trimValueArea, layout.trimKnob);

    if (g.clipRegionIntersects (layout.trimValueArea))
    {
        g.setColour (role (ColourRole::placa));
        g.fillRoundedRectangle (layout.trimPlate.toFloat(), 4.0f);

        g.setColour (role (ColourRole::texto));
        g.setFont (monoFont (14.0f));
        // Centred in the whole value row, whose middle is also the plate's, apart from rounding.
        g.drawText (formatTrimDb (trim.get()), layout.trimValueArea.toFloat(), juce::Justification::centred, true);
    }
}

void balance (juce::Graphics& g, const CanvasLayout& layout, const juce::AudioParameterFloat& balance, bool faded)
{
    // Applies to the dial and the value; the caption is drawn by knobLabel, which takes no alpha,
    // and stays at full strength.
    const float alpha = faded ? dimmedAlpha : 1.0f;
    const auto dial = layout.balanceKnob.reduced (2);

    if (g.clipRegionIntersects (dial.expanded (2)))
        drawDial (g, dial.toFloat(), proportionOf (balance), role (ColourRole::acento), 0.5f, alpha, false);

    knobLabel (g, FixedText::balance, layout.balanceValueArea, layout.balanceKnob);

    g.setColour (role (ColourRole::texto).withAlpha (alpha));
    g.setFont (monoFont (13.0f));
    g.drawText (formatBalance (balance.get()), layout.balanceValueArea.toFloat(), juce::Justification::centred, true);
}

void footer (juce::Graphics& g, const CanvasLayout& layout)
{
    const auto& band = layout.footer;

    if (! g.clipRegionIntersects (band))
        return;

    g.setColour (role (ColourRole::panel));
    g.fillRect (band);

    g.setColour (role (ColourRole::rotulos));
    g.setFont (monoFont (11.0f));
    // 12 + 476 leaves a margin of 12 on each side of the 500-unit canvas. The height repeats the
    // footer height set in CanvasLayout.cpp, so the two must change together.
    g.drawText (text (Text::footer), juce::Rectangle<float> (12.0f, (float) band.getY(), 476.0f, 26.0f), juce::Justification::centredLeft, true);
}
} // namespace CanvasPaint
