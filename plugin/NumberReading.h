// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** The framework's number reader keeps a number's exponent in an int, which overflows on a
    long one ("1e1555533333333355"). Returns the text with an exponent of more than nine
    significant digits written as 999999999 (same sign), which reads as the same infinity or
    zero; any other text unchanged. Read typed or stored numbers through this. */
juce::String withShortExponent (const juce::String& numberText);
