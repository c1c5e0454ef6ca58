// SPDX-License-Identifier: AGPL-3.0-or-later
// The whole window rendered headless through the real component tree and paint code, saved as
// PNG files under the build tree (tests/editor/renders) and checked at the places the layout
// fixes: the bands, the bar backgrounds, the level sections, the −1 dB line, the readout.
#include "support/EditorTestSupport.h"

#include <map>

using namespace edtest;

namespace
{
struct Picture
{
    const char* name;
    int channels;
    int width;
    bool english;
    bool loud; // peaks of 1.2 (left) and 0.5 (right), maximum 1.2; else silence
    bool tipsOn;
};

std::ostream& operator<< (std::ostream& os, const Picture& p) { return os << p.name; }

class Render : public EditorTest
    , public ::testing::WithParamInterface<Picture>
{
protected:
    /** The expected colour of a pixel fully covered by src drawn over dst. */
    static juce::Colour blend (juce::Colour dst, juce::Colour src) { return over (dst, src); }
};

/** The pixel of a region that comes closest to a colour. */
Extreme closestTo (const juce::Image& image, juce::Rectangle<int> region, juce::Colour colour)
{
    Extreme e;
    e.distance = 256;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); channelDistance (c, colour) < e.distance)
                e = { c, { x, y }, channelDistance (c, colour) };

    return e;
}

TEST_P (Render, WindowShowsBandsBarsLevelsLineAndReadout)
{
    const auto& pic = GetParam();
    writeSettings ({ { "tips", pic.tipsOn ? "1" : "0" } });
    open (pic.channels, pic.english);
    editor->setSize (pic.width, pic.width * 3 / 5);

    if (pic.loud)
    {
        processor->editorPeak[0] = 1.2f;
        processor->editorPeak[1] = 0.5f;
        processor->maxPeak = 1.2f;
    }

    tick();
    const auto image = snapshot();
    savePng (image, pic.name);

    ASSERT_EQ (image.getWidth(), pic.width);
    ASSERT_EQ (image.getHeight(), pic.width * 3 / 5);

    const auto px = [&] (float x, float y)
    { return canvasPixel (image, x, y); };
    const auto fondo = role (ColourRole::fondo), panel = role (ColourRole::panel), placa = role (ColourRole::placa);
    const auto acento = role (ColourRole::acento), texto = role (ColourRole::texto);

    // Background, top band and footer band.
    EXPECT_TRUE (colourNear (px (8.0f, 55.0f), fondo, 0));
    EXPECT_TRUE (colourNear (px (360.0f, 150.0f), fondo, 0));
    for (const auto& [x, y] : { std::pair { 300.0f, 3.0f }, { 200.0f, 45.0f }, { 1.0f, 1.0f }, { 498.0f, 46.0f } })
        EXPECT_TRUE (colourNear (px (x, y), panel, 0)) << x << ", " << y;
    for (const auto& [x, y] : { std::pair { 300.0f, 275.0f }, { 250.0f, 299.0f }, { 1.0f, 274.5f }, { 5.0f, 298.0f } })
        EXPECT_TRUE (colourNear (px (x, y), panel, 0)) << x << ", " << y;
    EXPECT_TRUE (colourNear (px (300.0f, 273.0f), fondo, 0));
    EXPECT_TRUE (colourNear (px (300.0f, 49.0f), fondo, 0));

    // Something is written in the footer and in the title band.
    EXPECT_GT (countDifferent (image, canvasRegion ({ 12.0f, 274.0f, 200.0f, 26.0f }), panel), 50);
    EXPECT_GT (countDifferent (image, canvasRegion ({ 52.0f, 0.0f, 70.0f, 48.0f }), panel), 50);
    // The emblem: gold with its dark dot.
    EXPECT_TRUE (colourNear (mostDifferent (image, canvasRegion ({ 10.0f, 10.0f, 28.0f, 28.0f }), panel).colour,
                             juce::Colour (0xffd7b579u),
                             24));

    // Bars: one 78 units wide on a mono insert, two of 36 with a gap of 6 on a stereo one.
    const bool mono = pic.channels == 1;
    const float barXs[] { 415.0f, mono ? 444.5f : 466.0f };
    const float levelDb[] { pic.loud ? 1.5836f : -1000.0f, pic.loud ? (mono ? 1.5836f : -6.0206f) : -1000.0f };

    EXPECT_TRUE (colourNear (px (444.5f, 150.0f), mono ? (pic.loud ? acento : placa) : fondo, 0));
    EXPECT_TRUE (colourNear (px (481.0f, 100.0f), pic.loud ? acento : placa, 0));

    const float y0 = 76.0f + 150.0f * 3.0f / 63.0f;
    const float yRef = 76.0f + 150.0f * 4.0f / 63.0f;

    for (int i = 0; i < 2; ++i)
    {
        const float x = barXs[i];
        const float yv = 76.0f + 150.0f * (3.0f - juce::jlimit (-60.0f, 3.0f, levelDb[i])) / 63.0f;

        // Background above the level, accent from the level (or 0 dB) down, alert between.
        EXPECT_TRUE (colourNear (px (x, 76.2f), placa, 0)) << "bar " << i;
        EXPECT_TRUE (colourNear (px (x, 200.0f), pic.loud ? acento : placa, 0)) << "bar " << i;
        EXPECT_TRUE (colourNear (px (x, 225.5f), pic.loud ? acento : placa, 0)) << "bar " << i;

        if (pic.loud && yv < y0)
        {
            EXPECT_TRUE (colourNear (px (x, 81.2f), ui::tema::alerta, 0)) << "bar " << i;
            EXPECT_TRUE (colourNear (px (x, 78.2f), placa, 0)) << "bar " << i;
            EXPECT_TRUE (colourNear (px (x, 84.0f), acento, 0)) << "bar " << i;
        }
        else if (pic.loud)
        {
            EXPECT_TRUE (colourNear (px (x, yv - 2.0f), placa, 0)) << "bar " << i;
            EXPECT_TRUE (colourNear (px (x, yv + 2.0f), acento, 0)) << "bar " << i;
        }

        // The −1 dB line over whatever lies below it, on every bar.
        const auto below = pic.loud && yv < yRef ? acento : placa;
        const auto line = role (ColourRole::destacado).withAlpha ((juce::uint8) 0xb2);

        if (pic.width == 1000)
        {
            EXPECT_TRUE (colourNear (px (x, 86.0f), blend (below, line), 2)) << "bar " << i;
        }
        else
        {
            EXPECT_GT (channelDistance (px (x, 86.0f), below), 40) << "bar " << i;
        }

        EXPECT_TRUE (colourNear (px (x, yRef + 1.6f), below, 0)) << "bar " << i;
    }

    // Readout plate with its text in the alert colour above 0 dBTP.
    EXPECT_TRUE (colourNear (px (377.0f, 240.0f), placa, 0));
    EXPECT_TRUE (colourNear (px (478.0f, 256.0f), placa, 0));
    EXPECT_TRUE (colourNear (px (372.2f, 234.2f), fondo, 12)); // outside the rounded corner
    const auto ink = mostDifferent (image, canvasRegion ({ 385.0f, 238.0f, 86.0f, 20.0f }), placa).colour;
    EXPECT_TRUE (colourNear (ink, pic.loud ? ui::tema::alerta : texto, 40)) << ink.toString();

    // Trim value plate.
    EXPECT_TRUE (colourNear (px (64.0f, 208.0f), placa, 0));
    EXPECT_TRUE (colourNear (px (58.0f, 208.0f), fondo, 0));

    // Tips button: its dot in the accent colour while tips are on.
    const auto tipsDot = closestTo (image, canvasRegion ({ 460.0f, 10.0f, 14.0f, 28.0f }), acento);
    if (pic.tipsOn)
    {
        EXPECT_TRUE (colourNear (tipsDot.colour, acento, 24)) << tipsDot.colour.toString();
    }
    else
    {
        EXPECT_FALSE (colourNear (tipsDot.colour, acento, 60)) << tipsDot.colour.toString();
    }

    // Right polarity and MONO faded on a mono insert: their plates at alpha 0.35 over the background.
    const auto plateOfMono = px (260.0f, 246.0f);
    if (mono)
    {
        EXPECT_TRUE (colourNear (plateOfMono, blend (fondo, placa.withAlpha (0.35f)), 2)) << plateOfMono.toString();
    }
    else
    {
        EXPECT_TRUE (colourNear (plateOfMono, placa, 0)) << plateOfMono.toString();
    }
}

INSTANTIATE_TEST_SUITE_P (Pictures, Render, ::testing::Values (Picture { "stereo_500_en_silent_tips_on", 2, 500, true, false, true }, Picture { "stereo_500_es_loud_tips_off", 2, 500, false, true, false }, Picture { "stereo_1000_en_loud_tips_on", 2, 1000, true, true, true }, Picture { "stereo_1000_es_silent_tips_off", 2, 1000, false, false, false }, Picture { "mono_500_es_loud_tips_on", 1, 500, false, true, true }, Picture { "mono_500_en_silent_tips_off", 1, 500, true, false, false }), [] (const ::testing::TestParamInfo<Picture>& p)
                          { return std::string (p.param.name); });

//==============================================================================
// Tooltips

const Text allTips[] = { Text::invLTip, Text::invRTip, Text::monoTip, Text::trimTip, Text::balanceTip, Text::meterTip, Text::langTip, Text::tipsTip, Text::aboutTip };

class Tooltip : public EditorTest
{
};

TEST_F (Tooltip, EveryTipBreaksOnlyWhereItsTextDoesAndFitsTheCanvas)
{
    ui::TurquesaLookAndFeel lookAndFeel;
    const auto font = ui::TurquesaLookAndFeel::tooltipFont();
    const juce::Rectangle<int> canvas (0, 0, KavroEditor::canvasWidth, KavroEditor::canvasHeight);

    for (const bool english : { true, false })
    {
        for (const auto tip : allTips)
        {
            const auto text = ::text (tip, english ? Language::english : Language::spanish);
            SCOPED_TRACE (text);
            const auto bounds = lookAndFeel.getTooltipBounds (text, { 10, 10 }, canvas);
            EXPECT_LE (bounds.getRight(), canvas.getRight());

            // The text as drawTooltip lays it out in the window the look-and-feel sized.
            const juce::Rectangle<int> box (8, 4, bounds.getWidth() - 16, bounds.getHeight() - 8);
            juce::GlyphArrangement glyphs;
            glyphs.addFittedText (font, text, (float) box.getX(), (float) box.getY(), (float) box.getWidth(), (float) box.getHeight(), juce::Justification::centredLeft, 4);

            // One laid-out line per line of the text, each at its natural width (not squeezed).
            std::map<int, juce::Range<float>> lines;

            for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            {
                const auto& g = glyphs.getGlyph (i);

                if (g.isWhitespace())
                    continue;

                const juce::Range<float> extent (g.getLeft(), g.getRight());
                auto [it, added] = lines.emplace (juce::roundToInt (g.getBaselineY()), extent);

                if (! added)
                    it->second = it->second.getUnionWith (extent);
            }

            const auto expected = juce::StringArray::fromLines (text);
            ASSERT_EQ (lines.size(), (size_t) expected.size());
            int index = 0;

            for (const auto& [baseline, extent] : lines)
            {
                const auto& line = expected[index++];
                EXPECT_NEAR (extent.getLength(), juce::GlyphArrangement::getStringWidth (font, line.trimEnd()), 1.0f) << line;
                EXPECT_GE (extent.getStart(), (float) box.getX() - 0.5f);
                EXPECT_LE (extent.getEnd(), (float) box.getRight() + 0.5f);
            }
        }
    }
}

TEST_F (Tooltip, ScalesWithTheWindowAtTheSmallestAndLargestSize)
{
    for (const bool english : { true, false })
    {
        open (2, english);
        auto& tips = access->tipsWindow();
        EXPECT_EQ (tips.getParentComponent(), &access->body());
        std::vector<juce::Rectangle<float>> onWindow;

        for (const int width : { 400, 1000 })
        {
            editor->setSize (width, width * 3 / 5);
            const float scale = (float) width / (float) KavroEditor::canvasWidth;

            // The pointer resting on the trim knob.
            const auto pointer = editor->localPointToGlobal ((access->trimKnob().getBounds().getCentre().toFloat() * scale).toInt());
            tips.displayTip (pointer, text (Text::trimTip, english ? Language::english : Language::spanish));
            ASSERT_TRUE (tips.isVisible());

            const auto area = editor->getLocalArea (&tips, tips.getLocalBounds().toFloat());
            EXPECT_TRUE (editor->getLocalBounds().toFloat().expanded (0.5f).contains (area)) << area.toString();
            onWindow.push_back (area);

            const auto image = snapshot();
            savePng (image, juce::String ("tooltip_trim_") + (english ? "en_" : "es_") + juce::String (width));

            // Drawn in the tip's colours, not hidden behind anything.
            const auto centre = area.getCentre().toInt();
            EXPECT_TRUE (colourNear (image.getPixelAt ((int) area.getX() + 2, centre.y), role (ColourRole::placa), 8));
            tips.hideTip();
        }

        // The same tip on the canvas: on the window it grows with the window.
        EXPECT_NEAR (onWindow[1].getWidth() / onWindow[0].getWidth(), 1000.0f / 400.0f, 0.01f);
        EXPECT_NEAR (onWindow[1].getHeight() / onWindow[0].getHeight(), 1000.0f / 400.0f, 0.01f);
    }
}
} // namespace
