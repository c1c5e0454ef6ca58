// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Parameter IDs, in the order hosts list and index them. */
namespace ParamIDs
{
inline constexpr const char* trim = "trim";
inline constexpr const char* invL = "invL";
inline constexpr const char* invR = "invR";
inline constexpr const char* mono = "mono";
inline constexpr const char* balance = "balance";
inline constexpr int version = 1;
} // namespace ParamIDs

/** The ranges of the two continuous parameters, in their own units: dB for trim. */
namespace ParamRanges
{
inline constexpr float trimMin = -24.0f, trimMax = 24.0f, trimStep = 0.01f;
inline constexpr float balanceMin = -100.0f, balanceMax = 100.0f, balanceStep = 1.0f;
} // namespace ParamRanges

/** The five host parameters: trim, invL, invR, mono, balance. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
