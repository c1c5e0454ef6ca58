// SPDX-License-Identifier: AGPL-3.0-or-later
#include "MeterView.h"

#include "dsp/MeterModel.h"
#include "plugin/LevelText.h"
#include "plugin/Texts.h"
#include "ui/BoldFont.h"
#include "ui/MonoFont.h"
#include "ui/tema/Palette.h"

#include <algorithm>
#include <cmath>

namespace MeterView
{
namespace
{
    constexpr float barGap = 6.0f;
} // namespace

// Linear in decibels, with y growing downwards: topDb lands on the upper edge, bottomDb on the
// lower one, and a level midway between them at half height. Clamping first keeps levels beyond
// the scale inside the bars.
float levelY (float dB, juce::Rectangle<float> bars) noexcept
{
    constexpr auto top = MeterModel::topDb, bottom = MeterModel::bottomDb;
    return bars.getY() + bars.getHeight() * (top - MeterModel::clampToScale (dB)) / (top - bottom);
}

juce::String readoutText (float maxPeak)
{
    return formatPeakDb (maxPeak) + FixedText::peakUnit;
}

juce::Colour readoutColour (float maxPeak)
{
    return MeterModel::isOverload (maxPeak) ? ui::tema::alerta : ui::tema::colour (ColourRole::texto);
}

juce::Colour tickColour()
{
    const auto plate = ui::tema::colour (ColourRole::placa);
    // Shrinks each channel's distance to 255, so 255 stays as it is, 100 becomes 120 and 0 becomes
    // 33. The alpha is passed on unchanged.
    const auto lighten = [] (juce::uint8 c)
    { return (juce::uint8) (255.0f - (float) (255 - c) * 0.8695652f); };
    return juce::Colour (lighten (plate.getRed()), lighten (plate.getGreen()), lighten (plate.getBlue()), plate.getAlpha());
}

void paint (juce::Graphics& g, const Areas& areas, const float* shownDb, int numBars, float maxPeak)
{
    using ui::tema::colour;

    const auto column = areas.column.toFloat();
    const auto bars = areas.bars.toFloat();

    // Caption.
    g.setColour (colour (ColourRole::rotulos));
    g.setFont (boldFont (10.0f));
    g.drawText (FixedText::truePeak, column.withHeight (12.0f), juce::Justification::centred, true);

    // Scale: labels ending 6 units left of the bars, and a 3-unit tick beside the bars.
    g.setFont (monoFont (10.0f));
    const auto secondary = colour (ColourRole::secundario);
    const auto tick = tickColour();

    for (const float v : scaleMarks)
    {
        const float y = levelY (v, bars);
        g.setColour (secondary);
        g.drawText (formatNumber ((double) v, 0), juce::Rectangle<float> (column.getX(), y - 6.0f, 28.0f, 12.0f), juce::Justification::centredRight, true);
        g.setColour (tick);
        // The cast drops the fraction, so a mark at y 57.8 gets its tick at 57, while its label
        // stays centred on the exact y.
        g.fillRect (juce::Rectangle<float> (bars.getX() - 3.0f, (float) (int) y, 3.0f, 1.0f));
    }

    // Bars.
    const int n = numBars == 1 ? 1 : 2;
    // The gap is taken off only when there are two bars: a width of 30 gives one bar of 30 or two
    // of 12. Any count other than 1 means two, so shownDb must then hold two levels.
    const float w = (bars.getWidth() - (float) (n - 1) * barGap) / (float) n;
    const float y0 = levelY (0.0f, bars);
    const float yRef = levelY (-1.0f, bars);
    const auto reference = colour (ColourRole::destacado).withAlpha ((juce::uint8) 0xb2);

    for (int i = 0; i < n; ++i)
    {
        const float x = bars.getX() + (float) i * (w + barGap);
        g.setColour (colour (ColourRole::placa));
        g.fillRect (juce::Rectangle<float> (x, bars.getY(), w, bars.getHeight()));

        const float v = shownDb[i];

        // At or below the bottom of the scale only the empty plate shows.
        if (v > MeterModel::bottomDb)
        {
            const float yv = levelY (v, bars);
            // The larger y is the lower point, so the accent fill stops at 0 dB even when the
            // level is higher. At -3 dB the whole bar is accent; at +2 dB it is accent up to 0 and
            // the alert colour covers the rest.
            const float top = std::max (y0, yv);
            g.setColour (colour (ColourRole::acento));
            g.fillRect (juce::Rectangle<float> (x, top, w, std::max (0.0f, bars.getBottom() - top)));

            if (yv < y0)
            {
                g.setColour (ui::tema::alerta);
                g.fillRect (juce::Rectangle<float> (x, yv, w, y0 - yv));
            }
        }

        // Drawn after the fill, so that the translucent -1 dB line stays visible across a full
        // bar.
        g.setColour (reference);
        g.fillRect (juce::Rectangle<float> (x, yRef, w, 1.0f));
    }

    // Maximum readout.
    const auto readout = areas.readout.toFloat();
    g.setColour (colour (ColourRole::placa));
    g.fillRoundedRectangle (readout, 4.0f);
    // Text and colour both come from the linear maximum passed in, not from the falling bar
    // levels, so the readout holds while the bars drop.
    g.setColour (readoutColour (maxPeak));
    g.setFont (monoFont (13.0f));
    g.drawText (readoutText (maxPeak), readout, juce::Justification::centred, true);
}
} // namespace MeterView
