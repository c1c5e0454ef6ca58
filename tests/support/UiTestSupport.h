// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "support/ColourDistance.h"
#include "support/FreshUser.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/Renders.h"
#include "support/TestPalette.h"
#include "ui/tema/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace uitest
{
using testsupport::channelDistance;
using testsupport::countDifferent;
using testsupport::differingBounds;
using testsupport::distinctPalette;
using testsupport::Extreme;
using testsupport::mostDifferent;
using testsupport::renderFile;
using testsupport::savePng;

//==============================================================================
// Rendering

/** An ARGB image of a logical size drawn at a scale, with a logical margin around it. Logical
    coordinate (x, y) is image pixel ((x + margin) × scale, (y + margin) × scale). */
struct Render
{
    Render (float logicalWidth, float logicalHeight, float scaleIn, float marginIn = 0.0f)
        : scale (scaleIn), margin (marginIn), image (juce::Image::ARGB, (int) std::ceil ((logicalWidth + 2.0f * marginIn) * scaleIn), (int) std::ceil ((logicalHeight + 2.0f * marginIn) * scaleIn), true, juce::SoftwareImageType())
    {
    }

    /** Draws with a graphics context whose coordinates are the logical ones. */
    void draw (const std::function<void (juce::Graphics&)>& painter)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::translation (margin, margin).scaled (scale));
        painter (g);
    }

    /** The pixel whose area contains the logical point (x, y). */
    juce::Colour at (float x, float y) const
    {
        return image.getPixelAt ((int) std::floor ((x + margin) * scale), (int) std::floor ((y + margin) * scale));
    }

    juce::Point<int> toImage (float x, float y) const
    {
        return { (int) std::floor ((x + margin) * scale), (int) std::floor ((y + margin) * scale) };
    }

    /** Saves the image as PNG under the build tree's render folder. */
    void save (const juce::String& name) const { savePng (image, name); }

    float scale;
    float margin;
    juce::Image image;
};

/** src drawn over dst with the source-over rule, in unpremultiplied colours. */
inline juce::Colour over (juce::Colour dst, juce::Colour src)
{
    const float sa = src.getFloatAlpha(), da = dst.getFloatAlpha();
    const float oa = sa + da * (1.0f - sa);

    if (oa <= 0.0f)
        return juce::Colour (0x00000000u);

    auto mix = [&] (float s, float d)
    { return (s * sa + d * da * (1.0f - sa)) / oa; };
    return juce::Colour::fromFloatRGBA (mix (src.getFloatRed(), dst.getFloatRed()),
                                        mix (src.getFloatGreen(), dst.getFloatGreen()),
                                        mix (src.getFloatBlue(), dst.getFloatBlue()),
                                        oa);
}

inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    if (channelDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << actual.toString() << " differs from expected "
                                         << expected.toString() << " by more than " << tolerance;
}

/** Compares in premultiplied form, as the renderer stores pixels: for faint colours the
    unpremultiplied channels are only as exact as the alpha allows. */
inline ::testing::AssertionResult premultipliedNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto a = actual.getPixelARGB(), e = expected.getPixelARGB();
    const int d = juce::jmax (std::abs ((int) a.getRed() - (int) e.getRed()), std::abs ((int) a.getGreen() - (int) e.getGreen()), std::abs ((int) a.getBlue() - (int) e.getBlue()), std::abs ((int) a.getAlpha() - (int) e.getAlpha()));

    if (d <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "premultiplied colour of " << actual.toString() << " differs from that of "
                                         << expected.toString() << " by " << d;
}

//==============================================================================
// Mouse events

/** A mouse event for a component, at a position in its own coordinates. */
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods, juce::Point<float> downPosition, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now, downPosition, now, clicks, dragged);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

/** A press at `from`, drags through the given points and a release at the last one, with the
    given modifiers at the press and (possibly other) modifiers during the drag. */
inline void pressDragRelease (juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> path, juce::ModifierKeys pressMods, juce::ModifierKeys dragMods)
{
    c.mouseDown (mouseEvent (c, from, pressMods, from));
    auto last = from;

    for (const auto p : path)
    {
        c.mouseDrag (mouseEvent (c, p, dragMods, from, 1, true));
        last = p;
    }

    c.mouseUp (mouseEvent (c, last, dragMods.withoutMouseButtons(), from, 1, last != from));
}
//==============================================================================
// On screen

/** Installs a forgiving X error handler and creates the window-manager atoms, once per process
    (OnScreenSupport.cpp). Call before the first window goes on the screen. */
void prepareBareXServer();

/** Moves the screen's mouse pointer, as a user's hand would (OnScreenSupport.cpp). */
void movePointerTo (juce::Point<int> screenPosition);

using testsupport::pumpUntil;

/** Base fixture of tests that need a window on a screen: a top-level component on the desktop,
    shown and focused, so that the process is the foreground process. These tests skip
    themselves unless KAVRO_TEST_ON_SCREEN is set (ctest's ui.on_screen entry runs them under
    xvfb-run), so that a developer's own display and mouse pointer are never used. */
class OnScreen : public FreshUser
{
protected:
    void SetUp() override
    {
        FreshUser::SetUp();

        if (std::getenv ("KAVRO_TEST_ON_SCREEN") == nullptr || std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "on-screen test: ctest runs it under xvfb-run (ui.on_screen)";

        prepareBareXServer();

        // Start with the pointer away from where the window goes, so that moving onto the window
        // gives the framework real enter and motion events.
        movePointerTo ({ 5, 5 });
        pumpUntil (100);

        window.setBounds (100, 100, 400, 240);
        window.setOpaque (true);
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
        ASSERT_TRUE (pumpUntil (3000, [this]
                                { return window.isShowing() && window.getPeer() != nullptr; }));
        window.toFront (true);
        window.grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil (3000, []
                                { return juce::Process::isForegroundProcess(); }))
            << "the test window did not become the foreground window";
        onScreen = true;
    }

    void TearDown() override
    {
        if (onScreen)
        {
            window.removeAllChildren();
            window.removeFromDesktop();
        }

        FreshUser::TearDown();
    }

    struct Window : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    Window window;
    bool onScreen = false;
};
} // namespace uitest
