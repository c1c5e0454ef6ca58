// SPDX-License-Identifier: AGPL-3.0-or-later
#include "DrawDial.h"

#include "ui/tema/Palette.h"

#include <cmath>

namespace
{
juce::Point<float> pointAt (float cx, float cy, float angle, float radius)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}
} // namespace

void drawDial (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion, juce::Colour arcColour, float mark, float alpha, bool large)
{
    const float start = juce::MathConstants<float>::pi * 1.25f;
    const float end = juce::MathConstants<float>::pi * 2.75f;

    // 1–3: the dial square, its radius and centre.
    const float side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const float margin = large ? 4.0f : 2.0f;
    const float squareSide = juce::jmax (0.0f, side - 2.0f * margin);
    const juce::Rectangle<float> square (bounds.getCentreX() - side / 2.0f + margin,
                                         bounds.getCentreY() - side / 2.0f + margin,
                                         squareSide,
                                         squareSide);
    const float R = squareSide / 2.0f;
    const float cx = square.getCentreX();
    const float cy = square.getCentreY();

    // 4–6
    const float k = alpha >= 1.0f ? 1.0f : 0.3f;
    const float T = juce::jlimit (2.5f, 4.5f, 0.11f * R);
    const float valueAngle = start + (end - start) * proportion;

    const juce::PathStrokeType stroke (T, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // 7: tick marks.
    if (large)
    {
        g.setColour (ui::tema::colour (ColourRole::rotulos).withMultipliedAlpha (0.7f * k));

        for (int i = 0; i <= 10; ++i)
        {
            const float angle = start + static_cast<float> (i) * (end - start) / 10.0f;
            const auto p = pointAt (cx, cy, angle, R + 4.5f);
            g.fillEllipse (p.x - 1.3f, p.y - 1.3f, 2.6f, 2.6f);
        }
    }

    // 8: track.
    {
        juce::Path track;
        track.addCentredArc (cx, cy, R, R, 0.0f, start, end, true);
        g.setColour (ui::tema::colour (ColourRole::placa).brighter (0.08f).withMultipliedAlpha (k));
        g.strokePath (track, stroke);
    }

    // 9–10: value arc from the mark (or the start) to the value.
    const float markAngle = mark > 0.0f ? start + (end - start) * mark : start;

    if (std::abs (valueAngle - markAngle) > 0.01f)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, R, R, 0.0f, juce::jmin (valueAngle, markAngle), juce::jmax (valueAngle, markAngle), true);
        g.setColour (arcColour.withMultipliedAlpha (k));
        g.strokePath (arc, stroke);
    }

    // 11: mark dot.
    if (mark > 0.0f)
    {
        const float d = 0.7f * T;
        const auto p = pointAt (cx, cy, markAngle, R);
        g.setColour (ui::tema::colour (ColourRole::rotulos).withMultipliedAlpha (k));
        g.fillEllipse (p.x - d / 2.0f, p.y - d / 2.0f, d, d);
    }

    // 12–14: body, rim and inner rim.
    const float J = 0.69f * R;
    const juce::Rectangle<float> body (cx - J, cy - J, 2.0f * J, 2.0f * J);
    g.setColour (ui::tema::colour (ColourRole::placa).withMultipliedAlpha (k));
    g.fillEllipse (body);

    g.setColour (juce::Colour (0xff000000u).withAlpha (0.45f * k));
    g.drawEllipse (body, 1.0f);

    const float inner = juce::jmax (0.0f, 2.0f * J - 3.0f);
    g.setColour (juce::Colour (0xffffffffu).withAlpha (0.06f * k));
    g.drawEllipse (juce::Rectangle<float> (cx - J + 1.5f, cy - J + 1.5f, inner, inner), 1.0f);

    // 15: pointer.
    const auto from = pointAt (cx, cy, valueAngle, 0.25f * J);
    const auto to = pointAt (cx, cy, valueAngle, 0.92f * J);
    g.setColour (ui::tema::colour (ColourRole::texto).withMultipliedAlpha (k));
    g.drawLine (from.x, from.y, to.x, to.y, juce::jlimit (2.0f, 3.2f, 0.08f * R));
}
