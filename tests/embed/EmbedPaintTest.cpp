// SPDX-License-Identifier: AGPL-3.0-or-later
// Painting the mixer view into a host bitmap: what is drawn where and in which colour, when
// nothing is drawn, the level bar's rise and fall, and bitmaps the view must not write to.
#include "EmbedTestSupport.h"

using namespace embedtest;

namespace
{
// Looks the colour up in the theme in force at the moment of the call. Expectations built with it
// therefore belong after the first paint, which is what puts a theme in force in a fresh fixture.
juce::Colour role (ColourRole r) { return ui::tema::colour (r); }

// The text is spelled as escaped UTF-8 bytes and wrapped in CharPointer_UTF8, because
// juce::String's plain char pointer constructor takes ASCII only.
const juce::String minusInfinity = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e"));

/** The dial as the view must draw it: inside the knob rectangle less 1 on every side, the
    value arc from the top centre, full strength, no tick marks. */
std::function<void (juce::Graphics&)> dialElement (juce::Rectangle<float> knob, float proportion)
{
    // Captures by value: the returned function runs later, inside reference(), when the arguments
    // of this call may be gone.
    return [=] (juce::Graphics& g)
    {
        // The colour is read when the dial is drawn, not when the function is made, so it follows
        // the theme that reference() also uses for its background.
        drawDial (g, knob.reduced (1.0f), proportion, ui::tema::colour (ColourRole::destacado), 0.5f, 1.0f, false);
    };
}

/** Fully covered pixels of the fill colour in a row of the bar. */
int filledPixels (const juce::Image& picture, juce::Rectangle<int> barColumns, int row, juce::Colour fill)
{
    // Only the x and width of barColumns are used, so callers pass a height of 0 and name the row
    // separately. A bar end that covers part of a column is not counted in full, which is why
    // callers allow a difference of one pixel.
    return countNear (picture, { barColumns.getX(), row, barColumns.getWidth(), 1 }, fill, 1);
}
} // namespace

class EmbedPaint : public EmbedFixture
{
protected:
    /** Compares regions of the picture with the expected background-plus-element pictures. */
    void expectRegion (const juce::Image& picture, juce::Rectangle<int> region, float scale, const std::function<void (juce::Graphics&)>& element, const char* what)
    {
        // The expected picture has the full size but holds just one element, so the region must
        // leave out every other element. Both pictures must come from the same theme, so this is
        // called after paint.
        const auto expected = reference (picture.getWidth(), picture.getHeight(), scale, element);
        EXPECT_EQ (countDifferences (picture, expected, region), 0) << what << " in " << region.toString().toStdString();
    }
};

TEST_F (EmbedPaint, IdleViewShowsTrimMaximumAndTheEmptyTrackAtEitherDensity)
{
    // Silence has its own text. Pinning it here lets the readout check below use minusInfinity
    // directly.
    EXPECT_EQ (formatPeakDb (0.0f), minusInfinity);
    // The layout is in view units and serves both densities, because reference() applies the scale
    // as a transform while drawing.
    const auto L = KavroEmbed::Impl::layoutView (120.0f, 40.0f);
    using R = juce::Rectangle<int>;

    // The same 120 x 40 layout at 100 % and at 200 %: every region is the one in view units
    // times the density, but for the rows the track covers whole, (42, 35.12, 76, 2.88) scaled.
    struct Density
    {
        // Multiplies the bitmap's sides, the scale value and the compared regions alike. The scale
        // is in 256ths, so 2 gives a 240 x 80 bitmap at 512.
        int times;
        const char* picture;
        R trackRows;
    };

    // The track runs from 35.12 to 38 in view units. At 100 % the first row it covers whole is 36,
    // leaving 2 rows; at 200 % it runs from 70.24 to 76, so the first is 71, leaving 5. The row it
    // covers in part is a blend and would fail an exact colour count.
    for (const auto& d : { Density { 1, "view_120x40_idle", { 42, 36, 76, 2 } },
                           Density { 2, "view_240x80_scale512_idle", { 84, 71, 152, 5 } } })
    {
        SCOPED_TRACE (d.picture);
        TestBitmap bitmap (120 * d.times, 40 * d.times);
        // The first pass starts at theme generation 0 and this call raises it to 1. The second
        // pass must leave it at 1, since a theme is then already in force.
        ASSERT_EQ (paint (bitmap, 256 * d.times), 1);

        // No theme applied yet in this process: the view restores the remembered one (Turquesa).
        EXPECT_EQ (ui::tema::generation(), 1);
        // The bitmap's words start with an alpha of 0xa5, so a pixel the view failed to write
        // shows up here as not opaque.
        EXPECT_TRUE (everyPixelOpaque (bitmap));
        EXPECT_TRUE (bitmap.guardsAndPaddingUntouched());

        const auto picture = bitmap.toImage();
        savePng (picture, d.picture);

        const auto at = [&d] (R r)
        { return r * d.times; };
        const auto scale = (float) d.times;
        // A fresh processor has a trim of 0 dB, expected halfway round the dial.
        expectRegion (picture, at ({ 0, 0, 42, 40 }), scale, dialElement (L.knob, 0.5f), "dial");
        expectRegion (picture, at ({ 42, 0, 78, 19 }), scale, textElement (formatTrimDb (0.0f), L.value, 13.248f, juce::Justification::centredLeft, role (ColourRole::texto)), "trim value");
        expectRegion (picture, at ({ 42, 19, 78, 16 }), scale, textElement ("TP " + minusInfinity, L.readout, 12.0f, juce::Justification::centredLeft, role (ColourRole::rotulos)), "maximum readout");

        // The bar: track only, no level; the margin around it is background.
        EXPECT_EQ (countNear (picture, d.trackRows, role (ColourRole::placa), 0), d.trackRows.getWidth() * d.trackRows.getHeight());
        // Looks one row beyond the track's whole rows on either side, 35 to 38 at 100 %, so a
        // level drawn in a partly covered row is also noticed.
        EXPECT_EQ (countNear (picture, at ({ 42, 35, 76, 4 }), role (ColourRole::acento)), 0);
        // Two rows of 120 are 240 pixels at 100 %. Doubling the density doubles both sides, hence
        // the squared factor and 960 pixels at 200 %.
        EXPECT_EQ (countNear (picture, at ({ 0, 38, 120, 2 }), role (ColourRole::fondo), 0), 240 * d.times * d.times);
        EXPECT_EQ (countNear (picture, at ({ 118, 0, 2, 40 }), role (ColourRole::fondo), 0), 80 * d.times * d.times);
    }
}

TEST_F (EmbedPaint, RepeatRequestWithFlagKeepsTheHostPicture)
{
    TestBitmap first (120, 40);
    // Bit 0 allows the view to skip drawing, but the first request has no earlier picture to
    // repeat and must draw.
    ASSERT_EQ (paint (first, 256, 1), 1);

    TestBitmap second (120, 40);
    EXPECT_EQ (paint (second, 256, 1), 0);
    EXPECT_TRUE (second.everyWordUntouched());

    // Other flag bits do not allow it; without bit 0 the view always draws.
    EXPECT_EQ (paint (second, 256, 2), 1);
    // The forced drawing equals the first picture, so the request answered with 0 above really had
    // nothing new to show.
    EXPECT_TRUE (samePicture (first, second));
    EXPECT_EQ (paint (second, 256, 0), 1);
}

// Uses the skip flag throughout, so the return value tells whether the view saw a difference: 1
// for drawn, 0 for kept.
TEST_F (EmbedPaint, EveryChangeThatAltersThePictureRedraws)
{
    struct Step
    {
        const char* what;
        std::function<void()> change;
        int width;
        int scale;
        // The return value of paint: 1 when the step must cause a drawing, 0 when the host's
        // picture is still right.
        int expected;
    };

    // The steps build on each other and their order matters: each is judged against the state the
    // earlier ones left, which is why the width stays 121 once changed. The clock stands still, so
    // the level never falls between requests. A peak of 0.0001 is −80 dB, under the bar's range,
    // and 0.5 is about −6.0 dB. Going on to 0.53, about −5.5 dB, lengthens the bar by only some
    // 0.6 pixel, yet must redraw.
    const Step steps[] = {
        { "nothing", [] {}, 120, 256, 0 },
        { "trim by 0.01 dB", [this]
          { setTrim (0.01f); },
          120,
          256,
          1 },
        { "maximum", [this]
          { processor.maxPeak = 0.5f; },
          120,
          256,
          1 },
        { "maximum with the same text", [this]
          { processor.maxPeak = 0.5001f; },
          120,
          256,
          0 },
        { "level below -60 dB", [this]
          { processor.embedPeak[0] = 0.0001f; },
          120,
          256,
          0 },
        { "level", [this]
          { processor.embedPeak[0] = 0.5f; },
          120,
          256,
          1 },
        { "the same level again", [this]
          { processor.embedPeak[1] = 0.5f; },
          120,
          256,
          0 },
        { "level by half a decibel", [this]
          { processor.embedPeak[1] = 0.53f; },
          120,
          256,
          1 },
        { "width", [] {}, 121, 256, 1 },
        { "scale", [] {}, 121, 257, 1 },
        { "theme", []
          { ui::tema::applyTheme ({}, ui::tema::turquesa()); },
          121,
          257,
          1 },
    };

    TestBitmap initial (120, 40);
    // Gives the first step a picture to be compared with; without it "nothing" would draw.
    ASSERT_EQ (paint (initial, 256, 1), 1);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        TestBitmap bitmap (step.width, 40);
        EXPECT_EQ (paint (bitmap, step.scale, 1), step.expected);
        // The return value and the pixels must agree: a request answered with 0 has written no
        // word at all, and one answered with 1 has.
        EXPECT_EQ (bitmap.everyWordUntouched(), step.expected == 0);

        TestBitmap again (step.width, 40);
        // The same request again must be skipped, which shows that the view remembered the new
        // state and does not redraw forever after one change.
        EXPECT_EQ (paint (again, step.scale, 1), 0);
    }
}

TEST_F (EmbedPaint, ScalesBelowOneStepCountAsOneHundredPercent)
{
    // Scales below 1/256 count as 100 %.
    for (int scale : { 0, -256 })
    {
        TestBitmap atDefault (120, 40), atOdd (120, 40);
        // Neither call sets the skip flag, so both bitmaps are really drawn and can be compared.
        ASSERT_EQ (paint (atDefault, 256), 1);
        ASSERT_EQ (paint (atOdd, scale), 1);
        EXPECT_TRUE (samePicture (atDefault, atOdd)) << scale;
    }
}

TEST_F (EmbedPaint, TallViewCentresItsTexts)
{
    setTrim (-7.25f);
    processor.maxPeak = 0.5f;

    TestBitmap bitmap (60, 100);
    ASSERT_EQ (paint (bitmap), 1);
    const auto picture = bitmap.toImage();
    savePng (picture, "view_60x100");

    const auto L = KavroEmbed::Impl::layoutView (60.0f, 100.0f);
    // Here the dial is above the texts instead of beside them. The stacked regions, rows 0 to 57,
    // 58 to 75 and 76 to 93, each hold one element.
    expectRegion (picture, { 0, 0, 60, 58 }, 1.0f, dialElement (L.knob, processor.trimParam.convertTo0to1 (-7.25f)), "dial");
    expectRegion (picture, { 0, 58, 60, 18 }, 1.0f, textElement (formatTrimDb (-7.25f), L.value, 14.72f, juce::Justification::centred, role (ColourRole::texto)), "trim value");
    expectRegion (picture, { 0, 76, 60, 18 }, 1.0f, textElement ("TP " + formatPeakDb (0.5f), L.readout, 12.0f, juce::Justification::centred, role (ColourRole::rotulos)), "maximum readout");
    // The track covers three whole rows of 56 pixels here, 168 in all.
    EXPECT_EQ (countNear (picture, { 2, 95, 56, 3 }, role (ColourRole::placa), 0), 168);
}

TEST_F (EmbedPaint, LevelsAndMaximaAboveZeroShowInTheAlertColour)
{
    processor.maxPeak = 1.2f;
    processor.embedPeak[0] = 1.2f;

    TestBitmap bitmap (120, 40);
    ASSERT_EQ (paint (bitmap), 1);
    const auto picture = bitmap.toImage();
    savePng (picture, "view_120x40_over");

    const auto L = KavroEmbed::Impl::layoutView (120.0f, 40.0f);
    expectRegion (picture, { 42, 19, 78, 16 }, 1.0f, textElement ("TP " + formatPeakDb (1.2f), L.readout, 12.0f, juce::Justification::centredLeft, ui::tema::alerta), "maximum readout");

    // The bar maps −60 to +3 dB onto 0 to 1. A peak of 1.2 is about 1.58 dB, so the fraction is
    // 61.58 / 63, or 0.977, and some 74.3 of the 76 columns are filled.
    const float fraction = (20.0f * std::log10 (1.2f) + 60.0f) / 63.0f;
    EXPECT_NEAR (filledPixels (picture, { 42, 0, 76, 0 }, 36, ui::tema::alerta), 76.0f * fraction, 1.0f);
    // The whole filled length changes colour, not just the part above 0 dB.
    EXPECT_EQ (countNear (picture, { 42, 35, 76, 4 }, role (ColourRole::acento)), 0);
}

TEST_F (EmbedPaint, BarSpansMinusSixtyToPlusThreeDecibels)
{
    struct Case
    {
        float peak;
        float fraction; // of the bar's 76 units
        bool alert;
    };

    // A peak of exactly 1.0 is 0 dB and not yet an alert; its bar fills 60 / 63 of 76 columns,
    // about 72.4. A peak of 0.01 is −40 dB and fills 20 / 63, about 24.1. From +3 dB, a peak of
    // about 1.41, the bar is full, and louder peaks cannot lengthen it.
    const Case cases[] = {
        { 1.0f, 60.0f / 63.0f, false },
        { 0.5f, (20.0f * std::log10 (0.5f) + 60.0f) / 63.0f, false },
        { 0.01f, 20.0f / 63.0f, false },
        { 1.2f, (20.0f * std::log10 (1.2f) + 60.0f) / 63.0f, true },
        { std::pow (10.0f, 3.0f / 20.0f), 1.0f, true },
        { 2.0f, 1.0f, true },
        { 1.0e6f, 1.0f, true },
        { 0.001f, 0.0f, false }, // −60 dB: no level at all
        { 0.0f, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.peak);
        // Each case gets its own processor and view. On a shared view, the level of a louder case
        // would still be falling when a quieter one is painted.
        KavroAudioProcessor p;
        p.embedPeak[0] = c.peak;

        TestBitmap bitmap (120, 40);
        // The bitmap travels as an integer, so it is first cast to the interface type the view
        // will cast it back to. The temporary draw record lives until the full expression ends,
        // which outlasts the call.
        ASSERT_EQ (viewOf (p)->embedMessage (reaper::messages::paint,
                                             reinterpret_cast<std::intptr_t> (static_cast<reaper::EmbedBitmap*> (&bitmap)),
                                             DrawRecord::paint().address()),
                   1);
        const auto picture = bitmap.toImage();
        const auto fill = c.alert ? ui::tema::alerta : role (ColourRole::acento);
        const auto other = c.alert ? role (ColourRole::acento) : ui::tema::alerta;

        // Rows 36 and 37 are the ones the bar covers whole at this size.
        for (int row : { 36, 37 })
        {
            EXPECT_NEAR (filledPixels (picture, { 42, 0, 76, 0 }, row, fill), 76.0f * c.fraction, 1.0f);
            EXPECT_EQ (filledPixels (picture, { 42, 0, 76, 0 }, row, other), 0);
        }

        // Nothing spills outside the bar.
        EXPECT_EQ (countNear (picture, { 118, 0, 2, 40 }, fill, 8), 0);
    }
}

TEST_F (EmbedPaint, BarFallsTwoDecibelsPerRequestTenthOfASecondApart)
{
    // Set just once: the first paint takes the peak and leaves 0 behind, so later requests see
    // silence and the bar can only fall.
    processor.embedPeak[0] = 1.0f;
    TestBitmap bitmap (120, 40);
    ASSERT_EQ (paint (bitmap, 256, 1), 1);
    EXPECT_FLOAT_EQ (impl.shownLevelDb, 0.0f);
    EXPECT_NEAR (filledPixels (bitmap.toImage(), { 42, 0, 76, 0 }, 36, role (ColourRole::acento)), 76.0f * 60.0f / 63.0f, 1.0f);

    for (int request = 1; request <= 30; ++request)
    {
        SCOPED_TRACE (request);
        // A tenth of a second at 20 dB per second is a fall of 2 dB.
        clockMs += 100.0;
        TestBitmap next (120, 40);
        ASSERT_EQ (paint (next, 256, 1), 1);

        // Request 15, for example, shows −30 dB, and the bar is then 76 × 30 / 63, about 36.2
        // columns long.
        const float level = -2.0f * static_cast<float> (request);
        // The tolerance leaves room for the rounding that builds up over 30 single-precision
        // steps.
        EXPECT_NEAR (impl.shownLevelDb, level, 1.0e-3f);

        const auto picture = next.toImage();
        const float expected = request < 30 ? 76.0f * (level + 60.0f) / 63.0f : 0.0f;
        EXPECT_NEAR (filledPixels (picture, { 42, 0, 76, 0 }, 36, role (ColourRole::acento)), expected, 1.0f);

        if (request == 30)
        {
            EXPECT_EQ (countNear (picture, { 42, 35, 76, 4 }, role (ColourRole::acento), 8), 0);
        }
    }

    // At or below −60 dB the picture no longer changes.
    clockMs += 100.0;
    TestBitmap quiet (120, 40);
    EXPECT_EQ (paint (quiet, 256, 1), 0);
    // The level went on falling although nothing was drawn, so it is updated before the view
    // decides whether to skip.
    EXPECT_NEAR (impl.shownLevelDb, -62.0f, 1.0e-3f);
}

TEST_F (EmbedPaint, LevelRisesAtOnceAndFallsAtMostTwentyDecibelsPerRequest)
{
    TestBitmap bitmap (120, 40);

    // The first request ever has no time before it, however late it comes.
    clockMs = 1.0e9;
    processor.embedPeak[0] = 0.1f;
    ASSERT_EQ (paint (bitmap), 1);
    EXPECT_NEAR (impl.shownLevelDb, -20.0f, 1.0e-4f);

    // A long pause counts as one second.
    clockMs += 60000.0;
    // The minute's pause takes off 20 dB, from −20 to −40, and not 1200 dB.
    ASSERT_EQ (paint (bitmap), 1);
    EXPECT_NEAR (impl.shownLevelDb, -40.0f, 1.0e-4f);

    // A clock that goes back counts as no time.
    clockMs -= 500.0;
    ASSERT_EQ (paint (bitmap), 1);
    EXPECT_NEAR (impl.shownLevelDb, -40.0f, 1.0e-4f);

    // The larger of the two channels' peaks, taken from both.
    clockMs += 50.0;
    processor.embedPeak[0] = 0.25f;
    processor.embedPeak[1] = 0.5f;
    // Louder than both mixer peaks, so the level would come out near −3 dB instead of −6 dB if the
    // view read the editor's peaks too.
    processor.editorPeak[0] = 0.7f;
    ASSERT_EQ (paint (bitmap), 1);
    EXPECT_NEAR (impl.shownLevelDb, 20.0f * std::log10 (0.5f), 1.0e-4f);
    // Both channels are emptied, including the quieter one that did not set the level; otherwise
    // its old peak would come back at the next request.
    EXPECT_EQ (processor.embedPeak[0].load(), 0.0f);
    EXPECT_EQ (processor.embedPeak[1].load(), 0.0f);
    // The editor has its own peaks to take, and the mixer view must leave them for it.
    EXPECT_EQ (processor.editorPeak[0].load(), 0.7f);
}

TEST_F (EmbedPaint, BadBitmapsAreRefusedAndNothingChanges)
{
    struct Case
    {
        const char* what;
        int w, h, span;
        bool nullPixels;
    };

    // Each size limit is exceeded alone, by one pixel, with the other side 1 and a row span that
    // fits, so nothing but that limit can cause the refusal.
    const Case cases[] = {
        { "no pixels", 120, 40, 120, true },
        { "zero width", 0, 40, 120, false },
        { "zero height", 120, 0, 120, false },
        { "negative width", -120, 40, 120, false },
        { "negative height", 120, -40, 120, false },
        { "row span shorter than a row", 120, 40, 119, false },
        { "zero row span", 120, 40, 0, false },
        { "negative row span", 120, 40, -120, false },
        { "wider than any view", KavroEmbed::Impl::maxBitmapWidth + 1, 1, KavroEmbed::Impl::maxBitmapWidth + 1, false },
        { "taller than any view", 1, KavroEmbed::Impl::maxBitmapHeight + 1, 1, false },
        // A second of painting and 64 MB on the host's UI thread, for a view of 400 × 200 units.
        { "4096 square", 4096, 4096, 4096, false },
    };

    TestBitmap good (120, 40);
    ASSERT_EQ (paint (good), 1);
    // The state after a good paint. Every refused request below must leave these three values as
    // they are.
    const auto key = impl.lastKey;
    const auto time = impl.lastPaintTime;
    const auto level = impl.shownLevelDb;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A waiting peak and a moved clock make mistakes visible: a view that took the peak or
        // noted the time before checking the bitmap would fail the checks below.
        processor.embedPeak[0] = 0.5f;
        clockMs += 100.0;

        // Zero and negative sizes still give a usable object: its storage then holds just the
        // guard words.
        TestBitmap bad (c.w, c.h, false, c.span);
        bad.nullPixels = c.nullPixels;
        // The skip flag is not set, so 0 can only mean a refusal here.
        EXPECT_EQ (paint (bad), 0);
        EXPECT_TRUE (bad.everyWordUntouched());

        // The peak stays in place for the next request that can show it.
        EXPECT_EQ (processor.embedPeak[0].load(), 0.5f);
        EXPECT_EQ (impl.shownLevelDb, level);
        EXPECT_EQ (impl.lastKey, key);
        EXPECT_EQ (impl.lastPaintTime, time);
    }

    // No bitmap at all.
    EXPECT_EQ (send (reaper::messages::paint, 0, DrawRecord::paint().address()), 0);
    EXPECT_EQ (processor.embedPeak[0].load(), 0.5f);
    EXPECT_EQ (impl.shownLevelDb, level);

    // The largest view at the highest scale is still drawn.
    TestBitmap largest (KavroEmbed::Impl::maxBitmapWidth, KavroEmbed::Impl::maxBitmapHeight);
    // Both sides are at their maximum together, so the limits themselves are allowed.
    EXPECT_EQ (paint (largest), 1);
}

TEST_F (EmbedPaint, RowOrderAndRowSpanOnlyMoveTheRows)
{
    processor.maxPeak = 0.3f;
    // The first paint takes this peak, but the clock never moves, so the level holds and all later
    // pictures must be identical.
    processor.embedPeak[0] = 0.3f;
    TestBitmap tight (120, 40);
    ASSERT_EQ (paint (tight), 1);

    for (bool bottomUp : { false, true })
    {
        // A span of 120 has no padding; 121 and 200 leave 1 and 80 words after each row, which
        // must stay untouched.
        for (int span : { 120, 121, 200 })
        {
            SCOPED_TRACE (juce::String (bottomUp ? "bottom-up" : "top-down") + " span " + juce::String (span));
            TestBitmap bitmap (120, 40, bottomUp, span);
            ASSERT_EQ (paint (bitmap), 1);
            EXPECT_TRUE (samePicture (tight, bitmap));
            EXPECT_TRUE (bitmap.guardsAndPaddingUntouched());
            // One question for each of the picture's 40 rows.
            EXPECT_EQ (bitmap.bottomUpQuestions, 40);
        }
    }

    TestBitmap bottomUp (120, 40, true);
    ASSERT_EQ (paint (bottomUp), 1);
    // Row 0 in memory is the picture's bottom row: the background below the bar.
    EXPECT_EQ (juce::Colour (bottomUp.storage[TestBitmap::guardWords]), role (ColourRole::fondo));
    savePng (bottomUp.toImage(), "view_120x40_bottom_up");
}

TEST_F (EmbedPaint, EveryPixelIsOpaqueAtAnySizeAndScale)
{
    struct Case
    {
        // Width and height are in pixels; the view's own size is that times 256 / scale. So 800 x
        // 400 at 512 is laid out as 400 x 200 units, and 333 x 111 at 384 as 222 x 74.
        int w, h, scale;
    };

    for (const auto& c : { Case { 121, 41, 256 }, Case { 37, 23, 300 }, Case { 400, 200, 256 }, Case { 1, 1, 256 }, Case { 3, 50, 999 }, Case { 200, 60, 1 }, Case { 333, 111, 384 }, Case { 800, 400, 512 },
                           // Absurd scales: the whole view in a fraction of a pixel, or a pixel
                           // holding a million view units.
                           Case { 120, 40, std::numeric_limits<int>::max() },
                           Case { KavroEmbed::Impl::maxBitmapWidth, 64, 1 } })
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + " at " + juce::String (c.scale));
        TestBitmap bitmap (c.w, c.h);
        ASSERT_EQ (paint (bitmap, c.scale), 1);
        EXPECT_TRUE (everyPixelOpaque (bitmap));
        EXPECT_TRUE (bitmap.guardsAndPaddingUntouched());
    }
}

TEST_F (EmbedPaint, FirstPaintRestoresTheRememberedTheme)
{
    Palette night = ui::tema::turquesa();
    // Two colours no other check relies on, one for the background and one for the track, so a
    // single pixel of each identifies the theme.
    night[ColourRole::fondo] = juce::Colour (0xff102030u);
    night[ColourRole::placa] = juce::Colour (0xff405060u);

    const auto file = ui::tema::themeFileForName ("Noche");
    ASSERT_TRUE (ui::tema::writeThemeFile ({ "Noche", night }, file));
    // The setting holds the theme's file name, not its display name, and is stored once the file
    // exists.
    ui::tema::storeChosenTheme (UserSettings::instance(), file.getFileName());
    // Writing and choosing the theme has not applied it; that is left to the first paint.
    ASSERT_EQ (ui::tema::generation(), 0);

    TestBitmap bitmap (120, 40);
    ASSERT_EQ (paint (bitmap), 1);
    EXPECT_EQ (ui::tema::generation(), 1);
    EXPECT_EQ (ui::tema::currentThemeFile(), file.getFileName());
    EXPECT_EQ (bitmap.at (0, 0), juce::Colour (0xff102030u));
    // Column 80 of row 36 lies within the track, and with no peak set no level covers it.
    EXPECT_EQ (bitmap.at (80, 36), juce::Colour (0xff405060u));
    savePng (bitmap.toImage(), "view_120x40_theme");

    // Once a theme is in force the view leaves it alone.
    ASSERT_EQ (paint (bitmap), 1);
    EXPECT_EQ (ui::tema::generation(), 1);
}
