// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The trim value typed into the editor's value field, in dB, not yet limited to the
    parameter's range: the number at the start of the text, after "−" has become "-" and ","
    the decimal point, with white space at both ends removed ("+3,5 dB" gives 3.5, "1e1" 10,
    "x5" 0). Nothing for text without a digit ("abc") or text that reads as NaN ("nan5"). */
std::optional<double> parseTypedTrim (const juce::String& typed);
