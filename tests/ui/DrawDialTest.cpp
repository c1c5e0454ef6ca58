// SPDX-License-Identifier: AGPL-3.0-or-later
// The dial painter, checked by rendering at 4 image pixels per unit and reading
// pixels at the points the design fixes. Renders are saved under tests/ui/renders.
#include "support/UiTestSupport.h"

#include "ui/DrawDial.h"

#include <cmath>

using namespace uitest;

namespace
{
constexpr float S = 4.0f;
constexpr float margin = 4.0f; // room for the tick marks, which reach outside the bounds
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float start = pi * 1.25f;
constexpr float end = pi * 2.75f;

juce::Colour role (ColourRole r) { return ui::tema::colour (r); }

const juce::Colour arcColour (0xffd9c9a3u);

struct Dial
{
    float proportion = 0.5f;
    float mark = 0.5f;
    float alpha = 1.0f;
    bool large = false;
    juce::Rectangle<float> bounds { 0, 0, 100, 100 };
};

Render render (const Dial& d, const juce::String& saveAs = {})
{
    Render r (100, 100, S, margin);
    r.draw ([&] (juce::Graphics& g)
            { drawDial (g, d.bounds, d.proportion, arcColour, d.mark, d.alpha, d.large); });

    if (saveAs.isNotEmpty())
        r.save (saveAs);

    return r;
}

/** The point at angle θ (clockwise from 12 o'clock) and radius ρ around (cx, cy). */
juce::Point<float> at (float cx, float cy, float angle, float radius)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

juce::Colour pixel (const Render& r, juce::Point<float> p) { return r.at (p.x, p.y); }
} // namespace

class DrawDial : public FreshUser
{
};

TEST_F (DrawDial, CentredMarkAtTheValueShowsTrackDotBodyAndPointerButNoValueArc)
{
    const auto r = render ({}, "dial_p050_mark050");
    const float cx = 50, cy = 50, R = 48;
    const auto track = role (ColourRole::placa).brighter (0.08f);
    const auto placa = role (ColourRole::placa);
    const auto texto = role (ColourRole::texto);

    // Track: radius 48, thickness 4.5, from 7:30 through 12 to 4:30; nothing at 6 o'clock.
    for (const float angle : { start + 0.05f, pi * 1.5f, pi * 2.5f, end - 0.05f })
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, angle, R)), track, 1)) << angle;

    EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, pi * 1.5f, R + 2.0f)), track, 1)); // inside T/2 = 2.25
    EXPECT_EQ (pixel (r, at (cx, cy, pi * 1.5f, R + 2.6f)).getAlpha(), 0);
    EXPECT_EQ (pixel (r, at (cx, cy, pi * 1.5f, R - 2.6f)).getAlpha(), 0);
    EXPECT_EQ (pixel (r, at (cx, cy, pi, R)).getAlpha(), 0); // 6 o'clock gap
    EXPECT_EQ (pixel (r, at (cx, cy, pi * 1.15f, R)).getAlpha(), 0); // beyond the rounded start cap
    EXPECT_GT (pixel (r, at (cx, cy, start - 0.03f, R)).getAlpha(), 200); // the start cap itself

    // No value arc anywhere: all round the ring, track (or the mark dot at the top).
    for (float angle = start + 0.02f; angle < end - 0.02f; angle += 0.01f)
    {
        if (std::abs (angle - 2.0f * pi) > 0.05f)
        {
            ASSERT_TRUE (colourNear (pixel (r, at (cx, cy, angle, R)), track, 1)) << angle;
        }
    }

    // Mark dot: diameter 0.7 × 4.5 = 3.15 at the top (50, 2), in rotulos.
    EXPECT_TRUE (colourNear (r.at (50, 2), role (ColourRole::rotulos), 1));
    EXPECT_TRUE (colourNear (r.at (50 + 1.2f, 2), role (ColourRole::rotulos), 40));
    EXPECT_TRUE (colourNear (r.at (50 + 1.9f, 2), track, 1));

    // Body: radius 0.69 × 48 = 33.12, placa.
    EXPECT_TRUE (colourNear (r.at (50, 70), placa, 1));
    EXPECT_TRUE (colourNear (r.at (50 - 30, 50), placa, 1));

    // Rim: 1-unit black line at alpha 0.45 on the body's edge; outside half over nothing.
    const float J = 0.69f * R;
    const auto rimOutside = r.at (cx + J + 0.25f, cy);
    EXPECT_TRUE (colourNear (rimOutside, juce::Colour (0xff000000u).withAlpha (0.45f), 3));
    EXPECT_EQ (juce::Colour (0xff000000u).withAlpha (0.45f).getAlpha(), 115);

    // Pointer: from (50, 41.72) to (50, 19.53), thickness 3.2 (limited from 3.84), texto.
    EXPECT_TRUE (colourNear (r.at (50, 30), texto, 1));
    EXPECT_TRUE (colourNear (r.at (50, 41.2f), texto, 1));
    EXPECT_TRUE (colourNear (r.at (50, 20.0f), texto, 1));
    EXPECT_TRUE (colourNear (r.at (50, 42.3f), placa, 1)); // below its inner end
    EXPECT_TRUE (colourNear (r.at (50, 18.9f), placa, 10)); // above its outer end (the inner rim is near)
    EXPECT_TRUE (colourNear (r.at (50 - 1.3f, 30), texto, 1));
    EXPECT_TRUE (colourNear (r.at (50 + 1.3f, 30), texto, 1));
    EXPECT_TRUE (colourNear (r.at (50 - 1.9f, 30), placa, 1));
    EXPECT_TRUE (colourNear (r.at (50 + 1.9f, 30), placa, 1));

    // Small dials have no ticks: nothing beyond the track's outer edge (48 + 2.25).
    for (int y = 0; y < r.image.getHeight(); ++y)
        for (int x = 0; x < r.image.getWidth(); ++x)
        {
            const float lx = ((float) x + 0.5f) / S - margin, ly = ((float) y + 0.5f) / S - margin;

            if (juce::Point<float> (lx, ly).getDistanceFrom ({ cx, cy }) > R + 2.25f + 0.5f)
            {
                ASSERT_EQ (r.image.getPixelAt (x, y).getAlpha(), 0) << lx << ", " << ly;
            }
        }
}

TEST_F (DrawDial, ValueArcRunsFromTheMarkTowardsTheValue)
{
    const float cx = 50, cy = 50, R = 48;
    const auto track = role (ColourRole::placa).brighter (0.08f);

    // Proportion 1: arc from 12 o'clock clockwise to 4:30; pointer towards 4:30.
    {
        const auto r = render ({ 1.0f }, "dial_p100_mark050");
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, pi * 2.5f, R)), arcColour, 1)); // 3 o'clock
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, end - 0.05f, R)), arcColour, 1));
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, pi * 1.5f, R)), track, 1)); // 9 o'clock
        EXPECT_TRUE (colourNear (r.at (50, 2), role (ColourRole::rotulos), 1)); // mark dot on top
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, end, 20)), role (ColourRole::texto), 1));
    }

    // Proportion 0: arc from 7:30 to 12 o'clock.
    {
        const auto r = render ({ 0.0f }, "dial_p000_mark050");
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, pi * 1.5f, R)), arcColour, 1));
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, start + 0.05f, R)), arcColour, 1));
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, pi * 2.5f, R)), track, 1));
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, start, 20)), role (ColourRole::texto), 1));
    }

    // No mark: the arc starts at the beginning of the track, and there is no dot.
    {
        const auto r = render ({ 0.75f, 0.0f }, "dial_p075_nomark");
        const float valueAngle = start + (end - start) * 0.75f;
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, pi * 1.5f, R)), arcColour, 1));
        EXPECT_TRUE (colourNear (r.at (50, 2), arcColour, 1)); // the top is on the arc, not a dot
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, valueAngle - 0.08f, R)), arcColour, 1));
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, valueAngle + 0.12f, R)), track, 1));
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, valueAngle, 20)), role (ColourRole::texto), 1));
    }

    // A mark elsewhere: dot there, arc between it and the value.
    {
        const auto r = render ({ 0.25f, 0.75f }, "dial_p025_mark075");
        const float markAngle = start + (end - start) * 0.75f;
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, markAngle, R)), role (ColourRole::rotulos), 1));
        EXPECT_TRUE (colourNear (r.at (50, 2), arcColour, 1));
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, pi * 2.5f, R)), track, 1)); // beyond the mark
    }
}

TEST_F (DrawDial, LargeDialHasElevenTicksOnRadiusFiftyAndAHalf)
{
    const auto r = render ({ 0.5f, 0.5f, 1.0f, true }, "dial_large");
    const float cx = 50, cy = 50, R = 46; // dial square (4, 4, 92, 92)
    const auto rotulos = role (ColourRole::rotulos);
    const auto tick = rotulos.withMultipliedAlpha (0.7f);

    for (int i = 0; i <= 10; ++i)
    {
        const float angle = start + (float) i * (end - start) / 10.0f;
        SCOPED_TRACE (i);
        EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, angle, 50.5f)), tick, 2));
        // Halfway to the next tick: nothing.
        if (i < 10)
        {
            EXPECT_EQ (pixel (r, at (cx, cy, angle + (end - start) / 20.0f, 50.5f)).getAlpha(), 0);
        }
    }

    // The sixth tick is at the top, 0.5 above the bounds; the first at 7:30, the last at 4:30.
    EXPECT_TRUE (colourNear (r.at (50, -0.5f), tick, 2));
    EXPECT_TRUE (colourNear (r.at (50, -1.6f), tick, 2)); // a 2.6 dot reaches 1.8 outside the bounds
    EXPECT_EQ (r.at (50, -2.1f).getAlpha(), 0);

    // Track radius 46, thickness 0.11 × 46 = 5.06 → limited to 4.5; mark dot at (50, 4).
    const auto track = role (ColourRole::placa).brighter (0.08f);
    EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, pi * 1.5f, R)), track, 1));
    EXPECT_TRUE (colourNear (pixel (r, at (cx, cy, pi * 1.5f, R + 2.0f)), track, 1));
    EXPECT_EQ (pixel (r, at (cx, cy, pi * 1.5f, R + 2.6f)).getAlpha(), 0);
    EXPECT_TRUE (colourNear (r.at (50, 4), rotulos, 1));

    // Pointer: J = 0.69 × 46 = 31.74, from radius 7.94 to 29.2.
    EXPECT_TRUE (colourNear (r.at (50, 50 - 8.5f), role (ColourRole::texto), 1));
    EXPECT_TRUE (colourNear (r.at (50, 50 - 28.6f), role (ColourRole::texto), 1));
    EXPECT_TRUE (colourNear (r.at (50, 50 - 29.45f), role (ColourRole::placa), 10));
}

TEST_F (DrawDial, AlphaBelowOneFadesEveryElementToThirtyPercent)
{
    const auto faded = render ({ 1.0f, 0.5f, 0.35f, true }, "dial_large_faded");
    const float cx = 50, cy = 50, R = 46;
    const float J = 0.69f * R;

    // Ticks at 0.7 × 0.3 = 0.21.
    EXPECT_TRUE (premultipliedNear (pixel (faded, at (cx, cy, start, 50.5f)), role (ColourRole::rotulos).withMultipliedAlpha (0.21f)));
    EXPECT_NEAR (pixel (faded, at (cx, cy, start, 50.5f)).getAlpha(), 0.21 * 255, 2);

    // Track and value arc at 0.3, over nothing.
    const auto trackFaded = role (ColourRole::placa).brighter (0.08f).withMultipliedAlpha (0.3f);
    const auto arcFaded = arcColour.withMultipliedAlpha (0.3f);
    EXPECT_EQ (trackFaded.getAlpha(), 76); // 0.3 × 255 = 76.5, which the framework rounds to even
    EXPECT_TRUE (premultipliedNear (pixel (faded, at (cx, cy, pi * 1.5f, R)), trackFaded));
    EXPECT_TRUE (premultipliedNear (pixel (faded, at (cx, cy, pi * 2.5f, R)), over (trackFaded, arcFaded)));

    // Mark dot at 0.3 over the faded value arc over the faded track.
    EXPECT_TRUE (premultipliedNear (faded.at (50, 4), over (over (trackFaded, arcFaded), role (ColourRole::rotulos).withMultipliedAlpha (0.3f)), 4));

    // Body at 0.3; the rim's outer half at 0.45 × 0.3 = 0.135 (alpha set, not multiplied).
    const auto bodyFaded = role (ColourRole::placa).withMultipliedAlpha (0.3f);
    EXPECT_TRUE (premultipliedNear (faded.at (50, 70), bodyFaded));
    EXPECT_NEAR (faded.at (cx + J + 0.25f, cy).getAlpha(), 0.135 * 255, 3);

    // Inner rim: white at 0.06 × 0.3 = 0.018 over the faded body, on its own circle 1.5 inside.
    const auto innerRim = faded.at (cx + J - 1.75f, cy);
    EXPECT_TRUE (premultipliedNear (innerRim, over (bodyFaded, juce::Colour (0xffffffffu).withAlpha (0.018f))));
    EXPECT_EQ (juce::Colour (0xffffffffu).withAlpha (0.018f).getAlpha(), 5);

    // Pointer at 0.3 over the faded body.
    EXPECT_TRUE (premultipliedNear (pixel (faded, at (cx, cy, end, 20)), over (bodyFaded, role (ColourRole::texto).withMultipliedAlpha (0.3f))));

    // Any alpha below 1 fades alike; any alpha of 1 or more draws at full strength.
    const auto faded90 = render ({ 1.0f, 0.5f, 0.9f, true });
    const auto full = render ({ 1.0f, 0.5f, 1.0f, true });
    const auto full2 = render ({ 1.0f, 0.5f, 2.0f, true });
    int differFaded = 0, differFull = 0, differFadedFull = 0;

    for (int y = 0; y < full.image.getHeight(); ++y)
        for (int x = 0; x < full.image.getWidth(); ++x)
        {
            differFaded += faded.image.getPixelAt (x, y) != faded90.image.getPixelAt (x, y) ? 1 : 0;
            differFull += full.image.getPixelAt (x, y) != full2.image.getPixelAt (x, y) ? 1 : 0;
            differFadedFull += faded.image.getPixelAt (x, y) != full.image.getPixelAt (x, y) ? 1 : 0;
        }

    EXPECT_EQ (differFaded, 0);
    EXPECT_EQ (differFull, 0);
    EXPECT_GT (differFadedFull, 1000);

    // At full strength the rim's outer half is at 0.45 and the body opaque.
    EXPECT_NEAR (full.at (cx + J + 0.25f, cy).getAlpha(), 0.45 * 255, 3);
    EXPECT_EQ (full.at (50, 70).getAlpha(), 255);
}

TEST_F (DrawDial, DialSquareIsCentredInNonSquareBoundsAndThicknessesAreLimited)
{
    // Bounds 200 × 100 at (−50, 0): side 100, square centred on (50, 50), as for (0, 0, 100, 100).
    Dial wide;
    wide.bounds = { -50, 0, 200, 100 };
    const auto a = render (wide, "dial_wide_bounds");
    const auto b = render ({});

    int differ = 0;
    for (int y = 0; y < a.image.getHeight(); ++y)
        for (int x = 0; x < a.image.getWidth(); ++x)
            differ += a.image.getPixelAt (x, y) != b.image.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differ, 0);

    // A small dial: bounds 30 × 30 → R = 13, T = 0.11 × 13 = 1.43 → limited to 2.5;
    // pointer 0.08 × 13 = 1.04 → limited to 2.
    Dial small;
    small.bounds = { 35, 35, 30, 30 };
    const auto s = render (small, "dial_small");
    const auto track = role (ColourRole::placa).brighter (0.08f);
    EXPECT_TRUE (colourNear (pixel (s, at (50, 50, pi * 1.5f, 13 + 1.0f)), track, 1));
    EXPECT_EQ (pixel (s, at (50, 50, pi * 1.5f, 13 + 1.5f)).getAlpha(), 0);
    EXPECT_TRUE (colourNear (s.at (50 + 0.8f, 50 - 5), role (ColourRole::texto), 1));
    EXPECT_TRUE (colourNear (s.at (50 + 1.3f, 50 - 5), role (ColourRole::placa), 1));
}

TEST_F (DrawDial, ColoursComeFromTheCurrentPalette)
{
    auto p = ui::tema::turquesa();
    p[ColourRole::placa] = juce::Colour (0xff303a80u);
    p[ColourRole::texto] = juce::Colour (0xffff00ffu);
    ui::tema::setPalette (p);

    const auto r = render ({});
    EXPECT_TRUE (colourNear (r.at (50, 70), p[ColourRole::placa], 1));
    EXPECT_TRUE (colourNear (r.at (50, 30), p[ColourRole::texto], 1));
}
