// SPDX-License-Identifier: AGPL-3.0-or-later
// The output meter: fall-back of the bars driven tick by tick, the scale, the readout texts
// and colours, the reset by a press anywhere in the column, and what survives the editor.
#include "support/EditorTestSupport.h"

#include "editor/MeterView.h"

using namespace edtest;

namespace
{
// Feeds peak values into the processor, advances the editor by explicit ticks and checks what the
// meter shows. Two kinds of state are involved: editorPeak gathers a peak for each channel until a
// tick takes it and leaves zero, while maxPeak holds the maximum until a press on the meter clears
// it. Both live in the processor and outlast a window; the falling level of the bars belongs to
// the editor and starts again from silence. The scale, the texts and the colours are static
// functions, tested without a window.
class Meter : public EditorTest
{
};

// In canvas units, and the same rectangle that the layout test expects for barArea: y runs from 76
// at the top to 226 at the foot.
const juce::Rectangle<float> bars { 406.0f, 76.0f, 78.0f, 150.0f };

TEST (MeterScale, MapsPlusThreeToMinusSixtyOverTheBarArea)
{
    // The scale is linear in dB over 63 dB: y = 76 + 150 x (3 - dB) / 63. Levels beyond either end
    // are held at it, so +10 lands on 76 and -1000 on 226.
    const std::pair<float, float> table[] {
        { 3.0f, 76.0f },
        { 0.0f, 76.0f + 150.0f * 3.0f / 63.0f },
        { -1.0f, 76.0f + 150.0f * 4.0f / 63.0f },
        { -60.0f, 226.0f },
        { 10.0f, 76.0f },
        { -1000.0f, 226.0f },
        { -30.0f, 76.0f + 150.0f * 33.0f / 63.0f },
    };

    for (const auto& [dB, y] : table)
        EXPECT_NEAR (MeterView::levelY (dB, bars), y, 1.0e-4f) << dB;

    // The same two points as plain numbers, independent of the formula in the table: 450 / 63 =
    // 7.142857 below the top for 0 dB.
    EXPECT_NEAR (MeterView::levelY (0.0f, bars), 83.142857f, 1.0e-4f);
    EXPECT_NEAR (MeterView::levelY (-1.0f, bars), 85.523810f, 1.0e-4f);
}

TEST (MeterScale, ReadoutTextAndColourFollowTheMaximum)
{
    const auto minus = juce::String::fromUTF8 ("\xe2\x88\x92");
    const auto texto = ui::tema::colour (ColourRole::texto);

    struct Row
    {
        float maxPeak;
        juce::String text;
        juce::Colour colour;
    };

    // A peak of 0.5 is 20 x log10 (0.5) = -6.02 dB and 1.2 is +1.58 dB, shown with one decimal, a
    // decimal comma and a true minus sign. The colour is chosen from the raw peak and not from the
    // rounded text, so a value just above 1 reads 0,0 and is already in the alert colour.
    const Row table[] {
        { 0.0f, minus + juce::String::fromUTF8 ("\xe2\x88\x9e") + " dBTP", texto },
        { 0.5f, minus + "6,0 dBTP", texto },
        { 1.0f, "0,0 dBTP", texto },
        { 1.0000001f, "0,0 dBTP", ui::tema::alerta }, // strictly above 0 dBTP
        { 1.2f, "1,6 dBTP", ui::tema::alerta },
    };

    for (const auto& row : table)
    {
        EXPECT_EQ (MeterView::readoutText (row.maxPeak), row.text) << row.maxPeak;
        EXPECT_EQ (MeterView::readoutColour (row.maxPeak), row.colour) << row.maxPeak;
    }

    EXPECT_EQ (ui::tema::alerta, juce::Colour (0xffff6a4du));
}

TEST (MeterScale, TickColourLightensThePlate)
{
    // 0xff1f2a2b: each channel becomes 255 − (255 − c) × 0.8695652, truncated.
    EXPECT_EQ (MeterView::tickColour(), juce::Colour (0xff3c4546u));
}

TEST_F (Meter, EachTickTakesThePeaksAndTheBarsFallBack)
{
    open();
    auto& a = *access;
    EXPECT_EQ (a.shownPeakDb (0), MeterModel::silenceDb);
    EXPECT_EQ (a.shownPeakDb (1), MeterModel::silenceDb);

    processor->editorPeak[0] = 1.0f;
    processor->editorPeak[1] = 0.5f;
    tick();
    EXPECT_EQ (processor->editorPeak[0].load(), 0.0f);
    EXPECT_EQ (processor->editorPeak[1].load(), 0.0f);
    EXPECT_EQ (a.shownPeakDb (0), 0.0f);
    EXPECT_NEAR (a.shownPeakDb (1), -6.0206f, 1.0e-3f);

    // A lower peak does not pull the bar down faster than it falls.
    processor->editorPeak[0] = 0.001f;
    tick();
    // The new peak is -60 dB, far below the bar, so the bar falls by one tick's share only: 40 dB
    // / 60 ticks = 0.667 dB.
    EXPECT_FLOAT_EQ (a.shownPeakDb (0), -0.6666667f);

    // A higher one shows at once.
    processor->editorPeak[0] = 1.2f;
    tick();
    EXPECT_NEAR (a.shownPeakDb (0), 1.5836f, 1.0e-3f);

    // Silence ends at the floor and stays there.
    tick (2000);
    EXPECT_EQ (a.shownPeakDb (0), -1000.0f);
    EXPECT_EQ (a.shownPeakDb (1), -1000.0f);
    tick();
    EXPECT_EQ (a.shownPeakDb (0), -1000.0f);

    // 40 dB below the last peak after 60 ticks of silence: about 20 dB a second.
    for (const float peak : { 1.0f, 0.1f, 2.0f })
    {
        // Lets the previous peak run out first; otherwise 0.1, which is -20 dB, could be hidden by
        // a bar still falling from 0 dB.
        tick (2000);
        processor->editorPeak[0] = peak;
        tick();
        const float peakDb = a.shownPeakDb (0);
        EXPECT_NEAR (peakDb, 20.0f * std::log10 (peak), 1.0e-5f);
        tick (59);
        // After 59 ticks the fall is 39.33 dB, still short of the 39.5 dB allowed here; the
        // sixtieth tick completes the 40 dB. A faster fall fails here, a slower one below.
        EXPECT_GT (a.shownPeakDb (0), peakDb - 40.0f + 0.5f) << peak;
        tick();
        EXPECT_NEAR (a.shownPeakDb (0), peakDb - 40.0f, 1.0e-3f) << peak;
    }
}

TEST_F (Meter, BarsAtTheEndsOfTheScale)
{
    struct Case
    {
        float peak;
        const char* what;
        bool levelAt225; // accent at the foot of the bar
        bool accentAt84; // accent just below the 0 dB line
        bool alertAt81; // alert between +1.6 dB and 0 dB
        bool alertAt76; // alert at the very top (+3 dB)
    };

    // The foot of the scale is exclusive: 0.001 draws nothing, while 0.0011 is -59.17 dB and
    // reaches up to y = 224.0, two units above the foot.
    const Case cases[] {
        { 1.0f, "exactly 0 dBTP: up to the 0 dB line, no alert", true, true, false, false },
        { 2.0f, "+6 dBTP: drawn as +3, the full bar", true, true, true, true },
        { 0.001f, "-60 dBTP: no level", false, false, false, false },
        { 0.0011f, "just above -60 dBTP: a sliver at the foot", true, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        open();
        processor->editorPeak[0] = c.peak;
        processor->editorPeak[1] = c.peak;
        tick();
        const auto image = snapshot();

        // One column of pixels in each bar, as both channels get the same peak.
        for (const float x : { 415.0f, 470.0f })
        {
            // Where a level is off the plate's own colour must show. The tolerance is zero, so the
            // sample points have to stay clear of blended edges.
            const auto expect = [&] (float y, bool on, juce::Colour onColour)
            {
                EXPECT_TRUE (colourNear (canvasPixel (image, x, y), on ? onColour : role (ColourRole::placa), 0)) << x << ", " << y;
            };

            // The heights are chosen around the 0 dB line at y = 83.14: 84.0 lies just under it,
            // 81.2 is about +0.8 dB and 76.2 about +2.9 dB.
            expect (225.5f, c.levelAt225, role (ColourRole::acento));
            expect (84.0f, c.accentAt84, role (ColourRole::acento));
            expect (81.2f, c.alertAt81, ui::tema::alerta);
            expect (76.2f, c.alertAt76, ui::tema::alerta);
        }
    }
}

TEST_F (Meter, MonoInsertStillTakesTheSecondPeakEveryTick)
{
    open (1);
    processor->editorPeak[0] = 0.25f;
    // The second slot is filled although the insert has one channel: it must be emptied as well,
    // or an old peak would stay there.
    processor->editorPeak[1] = 0.75f;
    tick();
    EXPECT_EQ (processor->editorPeak[0].load(), 0.0f);
    EXPECT_EQ (processor->editorPeak[1].load(), 0.0f);
    EXPECT_NEAR (access->shownPeakDb (0), -12.04f, 1.0e-2f);
}

TEST_F (Meter, APressAnywhereInTheColumnResetsTheMaximumButNotTheBars)
{
    open();
    auto& a = *access;

    // Caption, scale labels, a tick, both bars, the gap, the readout and the column's corners.
    const juce::Point<int> points[] { { 428, 62 }, { 380, 83 }, { 404, 120 }, { 420, 150 }, { 444, 150 }, { 470, 80 }, { 428, 248 }, { 372, 60 }, { 483, 261 }, { 390, 230 } };

    for (const auto p : points)
    {
        processor->editorPeak[0] = 0.5f;
        tick();
        processor->maxPeak = 1.2f;
        // Written after the tick, so it is still waiting in the processor when the press comes;
        // the press must not consume it.
        processor->editorPeak[1] = 0.3f;
        const float shown = a.shownPeakDb (0);

        // The component that the framework's hit test gives the press to.
        auto* target = a.body().getComponentAt (p);
        ASSERT_EQ (target, &a.meter()) << p.toString();

        for (const auto mods : { leftButton, rightButton })
        {
            // Set again for each button, since the first press has already cleared it.
            processor->maxPeak = 1.2f;
            const auto local = target->getLocalPoint (&a.body(), p).toFloat();
            // No release is sent: the reset has to happen on the press itself, with either button.
            target->mouseDown (mouseEvent (*target, local, mods, local));
            EXPECT_EQ (processor->maxPeak.load(), 0.0f) << p.toString();
        }

        EXPECT_EQ (a.shownPeakDb (0), shown);
        EXPECT_EQ (processor->editorPeak[1].load(), 0.3f);
        // Cleared so that the next point's tick does not pick up this channel's leftover.
        processor->editorPeak[1] = 0.0f;
    }

    // Outside the column the maximum stays.
    processor->maxPeak = 1.2f;
    // x = 360 falls between the mono button, which ends at 352, and the column, which starts at
    // 372; y = 265 is just below its end at 262.
    EXPECT_NE (a.body().getComponentAt (juce::Point<int> { 360, 150 }), &a.meter());
    EXPECT_NE (a.body().getComponentAt (juce::Point<int> { 428, 265 }), &a.meter());
}

TEST_F (Meter, MaximumSurvivesClosingAndReopeningTheEditor)
{
    open();
    const auto readout = canvasRegion ({ 372.0f, 234.0f, 112.0f, 28.0f });

    // A clipped JUCE image refers to the pixels of the image it came from; the copy makes it
    // independent.
    const auto silentReadout = snapshot().getClippedImage (readout).createCopy();

    processor->maxPeak = 0.5f;
    tick();
    const auto before = snapshot().getClippedImage (readout).createCopy();

    reopen();
    EXPECT_EQ (processor->maxPeak.load(), 0.5f);
    // The bar starts from silence in the new window although the maximum is kept.
    EXPECT_EQ (access->shownPeakDb (0), MeterModel::silenceDb);
    const auto after = snapshot().getClippedImage (readout).createCopy();

    // Two counts are needed: equal readouts alone would also pass if neither window had drawn the
    // maximum, so the result must differ from the silent readout too.
    int differing = 0, changedFromSilent = 0;

    for (int y = 0; y < readout.getHeight(); ++y)
        for (int x = 0; x < readout.getWidth(); ++x)
        {
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
            changedFromSilent += silentReadout.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        }

    EXPECT_EQ (differing, 0);
    EXPECT_GT (changedFromSilent, 20);
}

TEST_F (Meter, ReopenedEditorTakesWhatGatheredWhileItWasClosed)
{
    open();
    // No tick follows before the reopening, so the peak is left for the new editor, whose first
    // tick takes it: 0.5 shows as -6.02 dB.
    processor->editorPeak[0] = 0.5f;
    reopen();
    tick();
    EXPECT_NEAR (access->shownPeakDb (0), -6.0206f, 1.0e-3f);
}

} // namespace
