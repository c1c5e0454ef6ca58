// SPDX-License-Identifier: AGPL-3.0-or-later
// The mixer view's message operation as a host (or a broken one) calls it: any message number,
// any numbers in the draw-information and size-hint records, bitmaps of the test's own of any
// plausible shape.
#include "FuzzProcessor.h"
#include <juce_core/juce_core.h>

// The interface header declares the host's class as the host's SDK does (no virtual destructor).
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")
#include "embed/KavroEmbedImpl.h"
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
/** Pixels exactly as large as the shape says, so any write outside them is caught. */
class Bitmap final : public reaper::EmbedBitmap
{
public:
    Bitmap (int w, int h, int spanIn, bool bottomUpIn, bool nullPixelsIn)
        : width (w), height (h), span (spanIn), bottomUp (bottomUpIn), nullPixels (nullPixelsIn), pixels (static_cast<std::size_t> (span) * static_cast<std::size_t> (h))
    {
    }

    void* getPixels() override { return nullPixels || pixels.empty() ? nullptr : pixels.data(); }
    int getWidth() override { return width; }
    int getHeight() override { return height; }
    int getRowSpan() override { return span; }
    bool isBottomUp() override { return bottomUp; }

private:
    int width, height, span;
    bool bottomUp, nullPixels;
    std::vector<std::uint32_t> pixels;
};

constexpr int knownMessages[] = { reaper::messages::query, reaper::messages::paint, reaper::messages::getMinMaxInfo, reaper::messages::mouseMove, reaper::messages::leftButtonDown, reaper::messages::leftButtonUp, reaper::messages::leftDoubleClick, reaper::messages::mouseWheel };

std::int32_t field (FuzzedDataProvider& in)
{
    // Mostly plausible values, sometimes anything at all.
    switch (in.ConsumeIntegralInRange (0, 3))
    {
        case 0:
            return in.ConsumeIntegral<std::int32_t>();
        case 1:
            return in.ConsumeIntegralInRange<std::int32_t> (-1000, 5000);
        default:
            return in.ConsumeIntegralInRange<std::int32_t> (0, 600);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::processor;
    using fuzzsupport::require;

    FuzzedDataProvider in (data, size);
    auto& ui = processor->embed->impl->ui;

    for (int step = 0; step < 16 && in.remaining_bytes() > 0; ++step)
    {
        const int message = in.ConsumeBool() ? knownMessages[in.ConsumeIntegralInRange<std::size_t> (0, std::size (knownMessages) - 1)]
                                             : in.ConsumeIntegral<int>();

        // Longer than what the view reads, as the host's record is.
        alignas (8) std::array<unsigned char, 96> record {};

        for (std::size_t position : { reaper::DrawInfo::scalePosition, reaper::DrawInfo::wheelPosition, reaper::DrawInfo::widthPosition, reaper::DrawInfo::heightPosition, reaper::DrawInfo::mouseXPosition, reaper::DrawInfo::mouseYPosition, reaper::DrawInfo::flagsPosition })
        {
            const std::int32_t v = field (in);
            std::memcpy (record.data() + position, &v, sizeof (v));
        }

        const int w = in.ConsumeIntegralInRange (0, 700);
        const int h = in.ConsumeIntegralInRange (0, 300);
        Bitmap bitmap (w, h, w + in.ConsumeIntegralInRange (0, 8), in.ConsumeBool(), in.ConsumeIntegralInRange (0, 15) == 0);

        // The bitmap is the test's own or null; the record is the test's own or null.
        const auto p2 = in.ConsumeIntegralInRange (0, 15) != 0 ? reinterpret_cast<std::intptr_t> (static_cast<reaper::EmbedBitmap*> (&bitmap))
                                                               : static_cast<std::intptr_t> (0);
        const auto p3 = in.ConsumeIntegralInRange (0, 15) != 0 ? reinterpret_cast<std::intptr_t> (record.data())
                                                               : static_cast<std::intptr_t> (0);
        ui.embedMessage (message, p2, p3);

        const float trim = processor->trimParam.get();
        require (trim >= -24.0f && trim <= 24.0f, "trim within its range");
    }

    return 0;
}
