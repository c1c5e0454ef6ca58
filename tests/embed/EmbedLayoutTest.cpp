// SPDX-License-Identifier: AGPL-3.0-or-later
// Where the parts of the mixer view go, and the text sizes, for wide and tall views.
#include "EmbedTestSupport.h"

using namespace embedtest;
using Layout = KavroEmbed::Impl::ViewLayout;

namespace
{
struct LayoutCase
{
    const char* name;
    float w, h;
    juce::Rectangle<float> knob, value, readout, bar;
    juce::Justification justification;
    float valueFont, readoutFont;
};

void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
{
    SCOPED_TRACE (what);
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-4f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-4f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-4f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-4f);
}

const LayoutCase layoutCases[] = {
    { "wide 120 x 40", 120.0f, 40.0f, { 2.0f, 2.0f, 36.0f, 36.0f }, { 42.0f, 2.0f, 76.0f, 16.56f }, { 42.0f, 18.56f, 76.0f, 16.56f }, { 42.0f, 35.12f, 76.0f, 2.88f }, juce::Justification::centredLeft, 13.248f, 12.0f },
    { "tall 60 x 100", 60.0f, 100.0f, { 2.0f, 2.0f, 56.0f, 56.0f }, { 2.0f, 58.0f, 56.0f, 18.4f }, { 2.0f, 76.4f, 56.0f, 18.4f }, { 2.0f, 94.8f, 56.0f, 3.2f }, juce::Justification::centred, 14.72f, 12.0f },
    // Exactly 1.5 : 1 is still wide.
    { "wide at 1.5 : 1", 60.0f, 40.0f, { 2.0f, 2.0f, 22.4f, 36.0f }, { 28.4f, 2.0f, 29.6f, 16.56f }, { 28.4f, 18.56f, 29.6f, 16.56f }, { 28.4f, 35.12f, 29.6f, 2.88f }, juce::Justification::centredLeft, 13.248f, 12.0f },
    // The smallest size the hints allow: the bar keeps its 2 units, the fonts their minimum.
    { "smallest 40 x 20", 40.0f, 20.0f, { 2.0f, 2.0f, 14.4f, 16.0f }, { 20.4f, 2.0f, 17.6f, 7.0f }, { 20.4f, 9.0f, 17.6f, 7.0f }, { 20.4f, 16.0f, 17.6f, 2.0f }, juce::Justification::centredLeft, 8.0f, 7.0f },
    // A very tall view: the dial takes the full width and is centred, the fonts their maximum.
    { "tall 40 x 200", 40.0f, 200.0f, { 2.0f, 2.0f, 36.0f, 36.0f }, { 2.0f, 38.0f, 36.0f, 73.6f }, { 2.0f, 111.6f, 36.0f, 73.6f }, { 2.0f, 185.2f, 36.0f, 12.8f }, juce::Justification::centred, 15.0f, 12.0f },
};
} // namespace

TEST (EmbedLayout, RectanglesFontsAndJustificationOfKnownSizes)
{
    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE (c.name);
        const auto L = KavroEmbed::Impl::layoutView (c.w, c.h);

        expectRect (L.knob, c.knob, "knob");
        expectRect (L.value, c.value, "value");
        expectRect (L.readout, c.readout, "readout");
        expectRect (L.bar, c.bar, "bar");
        EXPECT_EQ (L.justification, c.justification);
        EXPECT_NEAR (KavroEmbed::Impl::valueFontHeight (L), c.valueFont, 1.0e-4f);
        EXPECT_NEAR (KavroEmbed::Impl::readoutFontHeight (L), c.readoutFont, 1.0e-4f);
    }
}

TEST (EmbedLayout, EveryPartStaysInsideTheMarginAndApartFromTheDial)
{
    // Every size the hints allow, and the degenerate ones below them.
    for (int w = 0; w <= 400; w += 3)
    {
        for (int h = 0; h <= 200; h += 3)
        {
            const auto fw = static_cast<float> (w), fh = static_cast<float> (h);
            const auto L = KavroEmbed::Impl::layoutView (fw, fh);
            const juce::Rectangle<float> inner (2.0f, 2.0f, juce::jmax (0.0f, fw - 4.0f), juce::jmax (0.0f, fh - 4.0f));

            for (const auto* r : { &L.knob, &L.value, &L.readout, &L.bar })
            {
                ASSERT_GE (r->getWidth(), 0.0f) << w << " x " << h;
                ASSERT_GE (r->getHeight(), 0.0f) << w << " x " << h;
                ASSERT_GE (r->getX(), inner.getX() - 1.0e-3f) << w << " x " << h;
                ASSERT_GE (r->getY(), inner.getY() - 1.0e-3f) << w << " x " << h;
                ASSERT_LE (r->getRight(), inner.getRight() + 1.0e-3f) << w << " x " << h;
                ASSERT_LE (r->getBottom(), inner.getBottom() + 1.0e-3f) << w << " x " << h;
            }

            for (const auto* r : { &L.value, &L.readout, &L.bar })
                ASSERT_FALSE (r->intersects (L.knob)) << w << " x " << h;

            // The three texts and the bar stack without overlapping.
            ASSERT_LE (L.value.getBottom(), L.readout.getY() + 1.0e-3f) << w << " x " << h;
            ASSERT_LE (L.readout.getBottom(), L.bar.getY() + 1.0e-3f) << w << " x " << h;
        }
    }
}
