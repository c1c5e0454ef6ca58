// SPDX-License-Identifier: AGPL-3.0-or-later
#include "BoldFont.h"

// Picks the style by name and leaves the typeface name unset.
juce::Font boldFont (float height)
{
    return juce::Font (juce::FontOptions (height).withStyle ("Bold"));
}
