// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "support/ColourDistance.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// What the drawing tests measure in a picture: pixels of a region counted by colour, the pixel
// that stands out most, the box around what was drawn. Regions are clipped to the image.
namespace testsupport
{
/** Calls visit (x, y, colour) for every pixel of a region, row by row. */
template <typename Visit>
void forEachPixel (const juce::Image& image, juce::Rectangle<int> region, Visit&& visit)
{
    region = region.getIntersection (image.getBounds());

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            visit (x, y, image.getPixelAt (x, y));
}

/** Pixels of a region for which test (x, y, colour) holds. */
template <typename Test>
int countPixels (const juce::Image& image, juce::Rectangle<int> region, Test&& test)
{
    int n = 0;
    forEachPixel (image, region, [&] (int x, int y, juce::Colour c)
                  {
                      if (test (x, y, c))
                          ++n; });
    return n;
}

/** Pixels of a region within a tolerance of a colour. */
inline int countNear (const juce::Image& image, juce::Rectangle<int> region, juce::Colour colour, int tolerance = 2)
{
    return countPixels (image, region, [&] (int, int, juce::Colour c)
                        { return channelDistance (c, colour) <= tolerance; });
}

/** Pixels of a region that differ from a reference colour by more than a tolerance. */
inline int countDifferent (const juce::Image& image, juce::Rectangle<int> region, juce::Colour reference, int tolerance = 8)
{
    return countPixels (image, region, [&] (int, int, juce::Colour c)
                        { return channelDistance (c, reference) > tolerance; });
}

/** Pixels of a region that differ between two images of the same size. */
inline int countDifferences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> region)
{
    return countPixels (a, region, [&] (int x, int y, juce::Colour c)
                        { return c != b.getPixelAt (x, y); });
}

/** The pixel of a region that differs most from a reference colour (the most covered pixel
    of something drawn over that colour), with its position. */
struct Extreme
{
    juce::Colour colour;
    juce::Point<int> position;
    int distance = -1;
};

inline Extreme mostDifferent (const juce::Image& image, juce::Rectangle<int> region, juce::Colour reference)
{
    Extreme e;
    forEachPixel (image, region, [&] (int x, int y, juce::Colour c)
                  {
                      if (channelDistance (c, reference) > e.distance)
                          e = { c, { x, y }, channelDistance (c, reference) }; });
    return e;
}

/** Bounding box (image pixels) of the pixels of a region that differ from a reference colour. */
inline juce::Rectangle<int> differingBounds (const juce::Image& image, juce::Rectangle<int> region, juce::Colour reference, int tolerance = 8)
{
    int left = std::numeric_limits<int>::max(), top = left, right = std::numeric_limits<int>::min(), bottom = right;
    forEachPixel (image, region, [&] (int x, int y, juce::Colour c)
                  {
                      if (channelDistance (c, reference) > tolerance)
                      {
                          left = juce::jmin (left, x);
                          top = juce::jmin (top, y);
                          right = juce::jmax (right, x);
                          bottom = juce::jmax (bottom, y);
                      } });

    if (right < left)
        return {};

    return { left, top, right - left + 1, bottom - top + 1 };
}

/** Whether the words of a host bitmap's storage outside its picture still hold the value they
    started with: `guard` words before and after the pixel area, and the padding at the end of
    every row of `span` words. */
inline bool onlyPictureWritten (const std::vector<std::uint32_t>& words, int guard, int width, int height, int span, std::uint32_t untouched)
{
    const auto at = [&words] (int i)
    { return words[static_cast<std::size_t> (i)]; };
    const int last = static_cast<int> (words.size()) - 1;

    for (int i = 0; i < guard; ++i)
        if (at (i) != untouched || at (last - i) != untouched)
            return false;

    for (int row = 0; row < height; ++row)
        for (int x = width; x < span; ++x)
            if (at (guard + row * span + x) != untouched)
                return false;

    return true;
}

/** A picture of 32-bit premultiplied ARGB words, as a host's bitmap holds them; word (x, y)
    gives the word of picture pixel (x, y), y = 0 at the top. */
template <typename Word>
juce::Image imageOfWords (int width, int height, Word&& word)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t w = word (x, y);
            std::memcpy (data.getPixelPointer (x, y), &w, 4);
        }

    return image;
}
} // namespace testsupport
