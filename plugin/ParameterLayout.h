// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "Texts.h"

#include "dsp/GainStage.h"

/** One host parameter, defined once: the processor's typed parameters, kavro-render's options
    and checks and the mixer view's dial all read it. */
struct ParameterDefinition
{
    const char* id;
    Text name; // the same in every language unless the name follows the language
    bool isSwitch; // off/on; the range below is then 0 … 1
    float minimum, maximum, step, skew, defaultValue;
    const char* label; // unit shown by hosts, or empty
};

/** The five host parameters. */
namespace Parameters
{
/** The version hint every parameter ID carries. */
inline constexpr int version = 1;

inline constexpr ParameterDefinition trim { "trim", Text::trimName, false, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, "dB" };
inline constexpr ParameterDefinition invL { "invL", Text::invLName, true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "" };
inline constexpr ParameterDefinition invR { "invR", Text::invRName, true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "" };
inline constexpr ParameterDefinition mono { "mono", Text::monoName, true, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "" };
inline constexpr ParameterDefinition balance { "balance", Text::balanceName, false, -GainStage::maxBalance, GainStage::maxBalance, 1.0f, 1.0f, 0.0f, "" };
} // namespace Parameters
