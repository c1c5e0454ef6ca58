// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <string_view>

/** One host parameter, defined once: the layout, the processor's typed pointers, kavro-render's
    options and checks and the mixer view's dial all read it. */
struct ParameterDefinition
{
    const char* id;
    const char* englishName;
    const char* spanishName; // the same as the English one unless the name follows the language
    bool isSwitch; // off/on; the range below is then 0 … 1
    float minimum, maximum, step, skew, defaultValue;
    const char* label; // unit shown by hosts, or empty

    bool followsLanguage() const noexcept { return std::string_view (englishName) != spanishName; }
};

/** The five host parameters. */
namespace Parameters
{
/** The version hint every parameter ID carries. */
inline constexpr int version = 1;

inline constexpr ParameterDefinition trim { "trim", "Trim", "Trim", false, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, "dB" };
inline constexpr ParameterDefinition invL { "invL", "Polarity L", "Polaridad L", true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "" };
inline constexpr ParameterDefinition invR { "invR", "Polarity R", "Polaridad R", true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "" };
inline constexpr ParameterDefinition mono { "mono", "Mono", "Mono", true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "" };
inline constexpr ParameterDefinition balance { "balance", "Balance", "Balance", false, -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, "" };

/** In the order hosts list and index them. */
inline constexpr std::array<const ParameterDefinition*, 5> inHostOrder { &trim, &invL, &invR, &mono, &balance };
} // namespace Parameters

/** The five host parameters, in host order. A name that follows the language is chosen by the
    interface language at this moment, asked separately for each such parameter. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
