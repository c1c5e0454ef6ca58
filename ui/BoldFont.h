// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The bold sans-serif font of all captions and painted labels: the framework's default
    sans-serif typeface in the style "Bold" at the given height (the framework keeps heights
    within 0.1 … 10000). */
juce::Font boldFont (float height);

namespace ui
{
using ::boldFont;
} // namespace ui
