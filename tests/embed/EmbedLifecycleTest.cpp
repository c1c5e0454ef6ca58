// SPDX-License-Identifier: AGPL-3.0-or-later
// The view's life inside its processor, and several instances in one host process.
#include "EmbedTestSupport.h"

#include <memory>

using namespace embedtest;

namespace
{
// Each channel carries the same 997 Hz tone at 48 kHz, and 512 samples hold about 10.6 cycles.
// Samples lie about 7.5 degrees apart, so one falls within 3.8 degrees of a crest and the block's
// peak is at least 0.997 of the amplitude: more than 0.89 for 0.9.
std::vector<std::vector<float>> sineBlock (int channels, float amplitude)
{
    std::vector<std::vector<float>> block (static_cast<std::size_t> (channels), std::vector<float> (512));

    for (auto& channel : block)
        for (std::size_t n = 0; n < channel.size(); ++n)
            channel[n] = amplitude * std::sin (2.0f * juce::MathConstants<float>::pi * 997.0f / 48000.0f * static_cast<float> (n));

    return block;
}
} // namespace

TEST (EmbedLifecycle, ViewGoesFirstWhileTheProcessorIsStillWhole)
{
    struct Seen
    {
        int calls = 0;
        bool embedReleased = false;
        int parameters = 0;
        float trim = 0.0f;
        bool stateValid = false;
    } seen;

    // Copies plain values out while the view is being destroyed, because nothing of the processor
    // can be read after its reset. seen is declared before the processor and so outlives it.
    const auto probe = [&seen] (const KavroEmbed::Impl& impl)
    {
        ++seen.calls;
        // True if the processor's pointer already reads null while the view is still being
        // destroyed; a smart pointer's reset clears the pointer before it deletes the object.
        seen.embedReleased = impl.processor.embed == nullptr;
        seen.parameters = impl.processor.getParameters().size();
        seen.trim = impl.processor.trimParam.get();
        seen.stateValid = impl.processor.parameters.state.isValid();
    };

    // The processor's own view, replaced by one that reports its destruction.
    auto processor = std::make_unique<KavroAudioProcessor>();
    // The assignment destroys the view built by the constructor. That one has no probe, so it does
    // not count as a call.
    processor->embed->impl = std::make_unique<KavroEmbed::Impl> (*processor->embed, *processor, nullptr, probe);
    // Differs from the 0 that seen starts with, so the value checked below must come from the live
    // parameter.
    ProcessorHarness::set (&processor->trimParam, 3.5f);
    processor.reset();

    // The embed was released explicitly at the start of the processor's destructor, with the
    // parameter tree and every parameter still there.
    EXPECT_EQ (seen.calls, 1);
    EXPECT_TRUE (seen.embedReleased);
    // Must follow the number of parameters whenever one is added or removed.
    EXPECT_EQ (seen.parameters, 5);
    EXPECT_FLOAT_EQ (seen.trim, 3.5f);
    EXPECT_TRUE (seen.stateValid);
}

TEST (EmbedLifecycle, EachProcessorHandsOutOnlyItsOwnView)
{
    auto first = std::make_unique<KavroAudioProcessor>();
    auto* firstView = viewOf (*first);
    firstView->addRef(); // a host that keeps references past the processor's end
    // The processor frees its view whatever the count says, so firstView dangles from here on and
    // must not be used.
    first.reset();

    KavroAudioProcessor second;
    auto* view = viewOf (second);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view, static_cast<reaper::IReaperUIEmbedInterface*> (&second.embed->impl->ui));
    EXPECT_EQ (second.embed->impl->ui.refCount.load(), 2);
    EXPECT_EQ (second.embed->impl->ui.owner, second.embed.get());

    auto record = DrawRecord::mouse (60, 20);
    record.set (DrawRecord::wheel, 240);
    EXPECT_EQ (view->embedMessage (reaper::messages::mouseWheel, 0, record.address()), reaper::mouseHandled);
    EXPECT_NEAR (second.trimParam.get(), 1.0f, 1.0e-4f);
}

class EmbedTwoInstances : public EmbedFixture
{
protected:
    // Members are built in the order written. The processor must exist before its view and Impl
    // can be fetched, so the harness stays first.
    ProcessorHarness otherHarness;
    KavroAudioProcessor& other = otherHarness.processor;
    reaper::IReaperUIEmbedInterface* otherView = viewOf (other);
    KavroEmbed::Impl& otherImpl = *other.embed->impl;

    std::intptr_t paintOther (TestBitmap& bitmap, int flags = 0)
    {
        // The temporary record lives until the end of this full expression, so its address is
        // valid during the call but not after it.
        return otherView->embedMessage (reaper::messages::paint,
                                        reinterpret_cast<std::intptr_t> (static_cast<reaper::EmbedBitmap*> (&bitmap)),
                                        DrawRecord::paint (256, flags).address());
    }
};

TEST_F (EmbedTwoInstances, EachViewTakesOnlyItsOwnProcessorsPeaks)
{
    auto loud = sineBlock (2, 0.9f);
    harness.process (loud);
    ASSERT_GT (processor.embedPeak[0].load(), 0.85f);
    ASSERT_EQ (other.embedPeak[0].load(), 0.0f);

    TestBitmap mine (120, 40), theirs (120, 40);
    ASSERT_EQ (paint (mine), 1);
    ASSERT_EQ (paintOther (theirs), 1);

    const float loudDb = 20.0f * std::log10 (0.9f);
    EXPECT_NEAR (impl.shownLevelDb, loudDb, 0.2f);
    EXPECT_EQ (otherImpl.shownLevelDb, MeterModel::silenceDb);
    // Row 36 lies wholly inside the bar, which spans y 35.12 to 38. At about -0.92 dB more than 60
    // of its 76 pixels must be lit, while the silent view shows none even at a looser colour
    // tolerance.
    EXPECT_GT (countNear (mine.toImage(), { 42, 36, 76, 1 }, ui::tema::colour (ColourRole::acento), 1), 60);
    EXPECT_EQ (countNear (theirs.toImage(), { 42, 36, 76, 1 }, ui::tema::colour (ColourRole::acento), 8), 0);

    // The view took its own pair only; the editor's pair still waits for the editor.
    EXPECT_EQ (processor.embedPeak[0].load(), 0.0f);
    EXPECT_EQ (processor.embedPeak[1].load(), 0.0f);
    EXPECT_GT (processor.editorPeak[0].load(), 0.85f);
    EXPECT_GT (processor.editorPeak[1].load(), 0.85f);

    // Now only the other instance hears something.
    auto half = sineBlock (2, 0.5f);
    otherHarness.process (half);
    // Without new input the shown level falls by 2 dB in these 100 ms, so the louder view reads
    // about -2.92 dB, while the other rises at once to the level of 0.5, which is -6.02 dB.
    clockMs += 100.0;
    ASSERT_EQ (paint (mine), 1);
    ASSERT_EQ (paintOther (theirs), 1);
    EXPECT_NEAR (impl.shownLevelDb, loudDb - 2.0f, 0.2f);
    EXPECT_NEAR (otherImpl.shownLevelDb, -6.02f, 0.2f);

    // A reset in one view is that processor's alone.
    processor.maxPeak = 0.9f;
    ASSERT_GT (other.maxPeak.load(), 0.4f);
    const auto press = DrawRecord::mouse (80, 25);
    EXPECT_EQ (otherView->embedMessage (reaper::messages::leftButtonDown, 0, press.address()), reaper::mouseHandled);
    EXPECT_EQ (other.maxPeak.load(), 0.0f);
    EXPECT_EQ (processor.maxPeak.load(), 0.9f);
}

TEST_F (EmbedTwoInstances, BothViewsFollowOneTheme)
{
    TestBitmap mine (120, 40), theirs (120, 40);
    ASSERT_EQ (paint (mine, 256, 1), 1);
    ASSERT_EQ (paintOther (theirs, 1), 1);
    // The corner pixel lies in the 2-unit margin, outside every part of the layout, so it shows
    // the plain background.
    EXPECT_EQ (mine.at (0, 0), ui::tema::turquesa()[ColourRole::fondo]);
    EXPECT_EQ (theirs.at (0, 0), ui::tema::turquesa()[ColourRole::fondo]);

    // A theme applied anywhere in the process (say, by an editor) reaches both views, even
    // when the host only accepts changed pictures.
    Palette dusk = ui::tema::turquesa();
    dusk[ColourRole::fondo] = juce::Colour (0xff301020u);
    dusk[ColourRole::texto] = juce::Colour (0xfff0e0d0u);
    ui::tema::applyTheme ("Dusk.frtema", dusk);

    // Fresh bitmaps, so pixels left from the first paint cannot satisfy the checks.
    TestBitmap mineAfter (120, 40), theirsAfter (120, 40);
    ASSERT_EQ (paint (mineAfter, 256, 1), 1);
    ASSERT_EQ (paintOther (theirsAfter, 1), 1);
    EXPECT_EQ (mineAfter.at (0, 0), juce::Colour (0xff301020u));
    EXPECT_EQ (theirsAfter.at (0, 0), juce::Colour (0xff301020u));
    EXPECT_GT (countNear (mineAfter.toImage(), { 42, 2, 76, 17 }, juce::Colour (0xfff0e0d0u), 8), 0);
    EXPECT_TRUE (samePicture (mineAfter, theirsAfter));
}
