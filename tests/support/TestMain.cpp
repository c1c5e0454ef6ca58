// SPDX-License-Identifier: AGPL-3.0-or-later
// Test entry point: a fresh temporary home for the per-user locations, no fallback to another
// X server's display, and the framework's message manager for the whole run.
#include "support/NoFallbackDisplay.h"
#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    // Before anything asks the framework where the user's folders are, or for the display.
    const TemporaryHome home;
    testsupport::neverFallBackToDisplayZero();

    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
