// SPDX-License-Identifier: AGPL-3.0-or-later
#include "DrawDial.h"

#include "ui/tema/Palette.h"

#include <cmath>

namespace
{
// Paints a dial in layers, from the ticks and arcs up to the knob body and its pointer. drawDial
// works out one DialGeometry and the angles of value and mark, then hands them to the paint
// functions, so the layers share centre, radius and fade. Angles are in radians, clockwise from
// the top: the track runs from 225 to 495 degrees, which leaves a gap of 90 degrees at the bottom.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.75f;

juce::Point<float> pointAt (float cx, float cy, float angle, float radius)
{
    // Angle 0 points up and y grows downwards, hence the sine for x and the subtracted cosine for
    // y.
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

// A proportion of 0.5 gives 2 pi, the top centre. Nothing is clamped here, so a value outside 0 to
// 1 would run past the ends of the track.
float angleAt (float proportion)
{
    return startAngle + (endAngle - startAngle) * proportion;
}

/** Where a dial lies and how strongly it is drawn, worked out once for every layer. */
struct DialGeometry
{
    DialGeometry (juce::Rectangle<float> bounds, float alpha, bool large)
    {
        // The dial is the largest square that fits, less a margin for the tick marks.
        const float side = juce::jmin (bounds.getWidth(), bounds.getHeight());
        const float margin = large ? 4.0f : 2.0f;
        // Bounds smaller than the two margins give an empty square instead of a negative size.
        const float squareSide = juce::jmax (0.0f, side - 2.0f * margin);
        const juce::Rectangle<float> square (bounds.getCentreX() - side / 2.0f + margin,
                                             bounds.getCentreY() - side / 2.0f + margin,
                                             squareSide,
                                             squareSide);
        // Large bounds of 60 by 80 give a side of 60 and a square of 52, so R is 26, T 2.86 and J
        // 17.94.
        R = squareSide / 2.0f;
        cx = square.getCentreX();
        cy = square.getCentreY();

        // A faded dial draws every layer at 30 %; the stroke grows with the dial, within limits.
        k = alpha >= 1.0f ? 1.0f : 0.3f;
        T = juce::jlimit (2.5f, 4.5f, 0.11f * R);
        J = 0.69f * R;
    }

    juce::Point<float> at (float angle, float radius) const { return pointAt (cx, cy, angle, radius); }

    // R is the radius of the arcs, cx and cy the centre, k the opacity factor, T the stroke width
    // of the arcs and J the radius of the knob body.
    float R, cx, cy, k, T, J;
};

void paintTicks (juce::Graphics& g, const DialGeometry& d)
{
    g.setColour (ui::tema::colour (ColourRole::rotulos).withMultipliedAlpha (0.7f * d.k));

    for (int i = 0; i <= 10; ++i)
    {
        const float angle = startAngle + static_cast<float> (i) * (endAngle - startAngle) / 10.0f;
        // The stroke reaches at most 2.25 beyond R and a dot 1.3 inwards from its centre, so at
        // least 0.95 stays free between them.
        const auto p = d.at (angle, d.R + 4.5f);
        g.fillEllipse (p.x - 1.3f, p.y - 1.3f, 2.6f, 2.6f);
    }
}

void paintArcs (juce::Graphics& g, const DialGeometry& d, float valueAngle, float markAngle, juce::Colour arcColour)
{
    const juce::PathStrokeType stroke (d.T, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (d.cx, d.cy, d.R, d.R, 0.0f, startAngle, endAngle, true);
    g.setColour (ui::tema::colour (ColourRole::placa).brighter (0.08f).withMultipliedAlpha (d.k));
    g.strokePath (track, stroke);

    // The value arc runs from the mark (or the start) to the value.
    if (std::abs (valueAngle - markAngle) > 0.01f)
    {
        // The lower angle goes first, so the arc works on both sides of the mark: mark 0.5 and
        // value 0.25 fill the stretch from 0.25 to 0.5.
        juce::Path arc;
        arc.addCentredArc (d.cx, d.cy, d.R, d.R, 0.0f, juce::jmin (valueAngle, markAngle), juce::jmax (valueAngle, markAngle), true);
        g.setColour (arcColour.withMultipliedAlpha (d.k));
        g.strokePath (arc, stroke);
    }
}

void paintMarkDot (juce::Graphics& g, const DialGeometry& d, float markAngle)
{
    // Smaller than the stroke width, so the dot sits within the arc.
    const float size = 0.7f * d.T;
    const auto p = d.at (markAngle, d.R);
    g.setColour (ui::tema::colour (ColourRole::rotulos).withMultipliedAlpha (d.k));
    g.fillEllipse (p.x - size / 2.0f, p.y - size / 2.0f, size, size);
}

/** The knob's body with its dark rim and a faint inner highlight, then the pointer. */
void paintKnobBody (juce::Graphics& g, const DialGeometry& d, float valueAngle)
{
    const float J = d.J;
    const juce::Rectangle<float> body (d.cx - J, d.cy - J, 2.0f * J, 2.0f * J);
    g.setColour (ui::tema::colour (ColourRole::placa).withMultipliedAlpha (d.k));
    g.fillEllipse (body);

    g.setColour (juce::Colour (0xff000000u).withAlpha (0.45f * d.k));
    g.drawEllipse (body, 1.0f);

    // The highlight is inset by 1.5 on each side, hence 3 off the diameter, held at 0 for a tiny
    // body.
    const float inner = juce::jmax (0.0f, 2.0f * J - 3.0f);
    g.setColour (juce::Colour (0xffffffffu).withAlpha (0.06f * d.k));
    g.drawEllipse (juce::Rectangle<float> (d.cx - J + 1.5f, d.cy - J + 1.5f, inner, inner), 1.0f);

    // The pointer starts away from the centre and stops short of the rim.
    const auto from = d.at (valueAngle, 0.25f * J);
    const auto to = d.at (valueAngle, 0.92f * J);
    g.setColour (ui::tema::colour (ColourRole::texto).withMultipliedAlpha (d.k));
    g.drawLine (from.x, from.y, to.x, to.y, juce::jlimit (2.0f, 3.2f, 0.08f * d.R));
}
} // namespace

void drawDial (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion, juce::Colour arcColour, float mark, float alpha, bool large)
{
    const DialGeometry d (bounds, alpha, large);
    const float valueAngle = angleAt (proportion);
    // Without a mark, a proportion of 0 makes both angles equal, and paintArcs then draws the
    // track alone.
    const float markAngle = mark > 0.0f ? angleAt (mark) : startAngle;

    if (large)
        paintTicks (g, d);

    paintArcs (g, d, valueAngle, markAngle, arcColour);

    if (mark > 0.0f)
        paintMarkDot (g, d, markAngle);

    // Comes last: on a very small dial the stroke keeps its minimum width, and the body must cover
    // the arcs where they overlap.
    paintKnobBody (g, d, valueAngle);
}
