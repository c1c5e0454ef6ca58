// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "embed/KavroEmbedImpl.h"
#include "plugin/KavroAudioProcessor.h"
#include "plugin/LevelText.h"
#include "plugin/UserSettings.h"
#include "support/ColourDistance.h"
#include "support/Pixels.h"
#include "support/ProcessorHarness.h"
#include "support/Renders.h"
#include "ui/DrawDial.h"
#include "ui/tema/Palette.h"
#include "ui/tema/ThemeFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace embedtest
{
using testsupport::channelDistance;
using testsupport::countDifferences;
using testsupport::countNear;
using testsupport::savePng;

/** A host bitmap of the test's own: 32-bit pixels, rows top-down or bottom-up, a row span that
    may be wider than the picture, and guard words before and after the pixel area. Every word
    starts as `untouched`, so writes outside the picture show. */
class TestBitmap final : public reaper::EmbedBitmap
{
public:
    static constexpr std::uint32_t untouched = 0xa5c3e1f7u;
    static constexpr int guardWords = 64;
    static constexpr int spanOfWidth = std::numeric_limits<int>::min();

    TestBitmap (int w, int h, bool bottomUpIn = false, int rowSpan = spanOfWidth)
        : width (w), height (h), span (rowSpan == spanOfWidth ? w : rowSpan), bottomUp (bottomUpIn), storage (static_cast<std::size_t> (2 * guardWords + juce::jmax (0, span) * juce::jmax (0, h)), untouched)
    {
    }

    void* getPixels() override { return nullPixels ? nullptr : storage.data() + guardWords; }
    int getWidth() override { return width; }
    int getHeight() override { return height; }
    int getRowSpan() override { return span; }
    bool isBottomUp() override
    {
        ++bottomUpQuestions;
        return bottomUp;
    }

    /** The stored word of picture pixel (x, y), y = 0 at the top whatever the row order. */
    std::uint32_t word (int x, int y) const
    {
        const int row = bottomUp ? height - 1 - y : y;
        return storage[static_cast<std::size_t> (guardWords + row * span + x)];
    }

    /** Picture pixel (x, y) as a colour (the words are premultiplied ARGB; opaque here). */
    juce::Colour at (int x, int y) const { return juce::Colour (word (x, y)); }

    juce::Image toImage() const
    {
        return testsupport::imageOfWords (width, height, [this] (int x, int y)
                                          { return word (x, y); });
    }

    bool everyWordUntouched() const
    {
        for (auto w : storage)
            if (w != untouched)
                return false;

        return true;
    }

    bool guardsAndPaddingUntouched() const
    {
        return testsupport::onlyPictureWritten (storage, guardWords, width, height, span, untouched);
    }

    int width, height, span;
    bool bottomUp;
    bool nullPixels = false;
    int bottomUpQuestions = 0;
    std::vector<std::uint32_t> storage;
};

inline bool everyPixelOpaque (const TestBitmap& bitmap)
{
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if ((bitmap.word (x, y) >> 24) != 0xffu)
                return false;

    return true;
}

inline bool samePicture (const TestBitmap& a, const TestBitmap& b)
{
    if (a.width != b.width || a.height != b.height)
        return false;

    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.word (x, y) != b.word (x, y))
                return false;

    return true;
}

/** A draw-information record of the test's own: zeroed bytes, longer than what the view
    reads, with the fields written at their byte positions. */
struct DrawRecord
{
    static constexpr std::size_t scale = 4, wheel = 8, width = 24, height = 28, mouseX = 32, mouseY = 36, flags = 40;

    DrawRecord& set (std::size_t position, std::int32_t value)
    {
        std::memcpy (bytes.data() + position, &value, sizeof (value));
        return *this;
    }

    std::intptr_t address() const { return reinterpret_cast<std::intptr_t> (bytes.data()); }

    static DrawRecord paint (int scaleValue = 256, int flagBits = 0)
    {
        DrawRecord r;
        r.set (scale, scaleValue).set (flags, flagBits);
        return r;
    }

    static DrawRecord mouse (int x, int y, int w = 120, int h = 40, int scaleValue = 256)
    {
        DrawRecord r;
        r.set (scale, scaleValue).set (width, w).set (height, h).set (mouseX, x).set (mouseY, y);
        return r;
    }

    alignas (8) std::array<unsigned char, 96> bytes {};
};

/** The expected picture of one element: the background and that element alone, drawn in view
    units at the view's scale. */
inline juce::Image reference (int W, int H, float scale, const std::function<void (juce::Graphics&)>& element)
{
    juce::Image image (juce::Image::ARGB, W, H, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (ui::tema::colour (ColourRole::fondo));
    element (g);
    return image;
}

inline juce::Font monospaced (float height)
{
    return juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain));
}

inline juce::Rectangle<int> roundedRect (juce::Rectangle<float> r)
{
    return { juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()) };
}

/** Expected text element: the text in a monospaced font of the given height, fitted into the
    rounded rectangle with the justification, one line, horizontal scale down to 0.6. */
inline std::function<void (juce::Graphics&)> textElement (const juce::String& text, juce::Rectangle<float> area, float fontHeight, juce::Justification justification, juce::Colour colour)
{
    return [=] (juce::Graphics& g)
    {
        g.setColour (colour);
        g.setFont (monospaced (fontHeight));
        g.drawFittedText (text, roundedRect (area), justification, 1, 0.6f);
    };
}

/** Records the trim parameter's gestures and changes as the host sees them. */
struct HostLog final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (index == 0)
            ++changes;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        if (index == 0)
            ++begins;
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        if (index == 0)
            ++ends;
    }

    void reset() { begins = ends = changes = 0; }

    int begins = 0, ends = 0, changes = 0;
};

/** The view as the host gets it: through the extension's edit-controller query. */
inline reaper::IReaperUIEmbedInterface* viewOf (KavroAudioProcessor& p)
{
    void* obj = nullptr;
    const auto result = p.getVST3ClientExtensions()->queryIEditController (
        reinterpret_cast<const char*> (reaper::embedInterfaceId), &obj);
    EXPECT_EQ (result, 0);
    return static_cast<reaper::IReaperUIEmbedInterface*> (obj);
}

/** The processor's mixer view replaced by one with the given clock. */
inline KavroEmbed::Impl& viewWithClock (KavroAudioProcessor& p, std::function<double()> clock)
{
    p.embed->impl = std::make_unique<KavroEmbed::Impl> (*p.embed, p, std::move (clock));
    return *p.embed->impl;
}

/** Every test starts as a fresh process of a fresh user would: no settings, Turquesa not yet
    applied (generation 0), no modifier keys held, and a clock that only moves when told. */
class EmbedFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        ASSERT_TRUE (home.getFileName().startsWith ("kavro-home-")) << home.getFullPathName();

        for (const auto& f : home.findChildFiles (juce::File::findFilesAndDirectories, false))
            f.deleteRecursively();

        UserSettings::instance().resetCachesForTesting();
        ui::tema::resetCurrentThemeForTesting();
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        processor.addListener (&hostLog);
    }

    void TearDown() override
    {
        processor.removeListener (&hostLog);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        ui::tema::resetCurrentThemeForTesting();
    }

    std::intptr_t send (int message, std::intptr_t p2 = 0, std::intptr_t p3 = 0)
    {
        return view->embedMessage (message, p2, p3);
    }

    std::intptr_t paint (TestBitmap& bitmap, int scale = 256, int flags = 0)
    {
        const auto record = DrawRecord::paint (scale, flags);
        return send (reaper::messages::paint, reinterpret_cast<std::intptr_t> (static_cast<reaper::EmbedBitmap*> (&bitmap)), record.address());
    }

    /** A mouse message at a point in view units of a 120 × 40 view at 100 %. */
    std::intptr_t mouse (int message, int x, int y, int wheel = 0)
    {
        auto record = DrawRecord::mouse (x, y);
        record.set (DrawRecord::wheel, wheel);
        return send (message, 0, record.address());
    }

    float trim() const { return processor.trimParam.get(); }
    void setTrim (float dB) { ProcessorHarness::set (&processor.trimParam, dB); }

    static void hold (int modifierFlags) { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (modifierFlags); }

    ProcessorHarness harness;
    KavroAudioProcessor& processor = harness.processor;
    KavroEmbed::Impl& impl = viewWithClock (processor, [this]
                                            { return clockMs; });
    reaper::IReaperUIEmbedInterface* view = viewOf (processor);
    HostLog hostLog;
    double clockMs = 1000.0;
};
} // namespace embedtest
