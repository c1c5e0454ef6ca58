// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "Texts.h"

#include "dsp/GainStage.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <type_traits>

// The parameter set in one place: each parameter's definition, and the typed references the
// processor creates from the definitions. A new parameter is a definition, a member of
// ParameterReferences and its line in the constructor.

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

namespace ParameterCreation
{
/** The parameter a definition describes: a switch is a bool parameter, anything else a
    float one. */
template <const ParameterDefinition& definition>
using ParameterType = std::conditional_t<definition.isSwitch, juce::AudioParameterBool, juce::AudioParameterFloat>;

template <const ParameterDefinition& definition>
std::unique_ptr<ParameterType<definition>> createParameter()
{
    const juce::ParameterID id { definition.id, Parameters::version };
    const auto name = text (definition.name);

    if constexpr (definition.isSwitch)
    {
        return std::make_unique<juce::AudioParameterBool> (id, name, definition.defaultValue >= 0.5f);
    }
    else
    {
        juce::AudioParameterFloatAttributes attributes;

        if (*definition.label != '\0')
            attributes = attributes.withLabel (definition.label);

        const juce::NormalisableRange<float> range (definition.minimum, definition.maximum, definition.step, definition.skew);
        return std::make_unique<juce::AudioParameterFloat> (id, name, range, definition.defaultValue, attributes);
    }
}

template <const ParameterDefinition& definition>
ParameterType<definition>& add (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    auto parameter = createParameter<definition>();
    auto& reference = *parameter;
    layout.add (std::move (parameter));
    return reference;
}
} // namespace ParameterCreation

/** The five host parameters, typed, in the order hosts list and index them.

    Each one is created from its definition (ParameterLayout.h), kept here and added to the
    layout, which owns it from then on, as the tree that takes the layout over does after it.
    Nothing looks a parameter up by its ID, so there is no lookup that could come back null,
    and a reference of the wrong type does not compile.
*/
struct ParameterReferences
{
    /** Adds the five parameters to layout, named in the interface language of this moment. */
    explicit ParameterReferences (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
        : trimParam (ParameterCreation::add<Parameters::trim> (layout))
        , invLParam (ParameterCreation::add<Parameters::invL> (layout))
        , invRParam (ParameterCreation::add<Parameters::invR> (layout))
        , monoParam (ParameterCreation::add<Parameters::mono> (layout))
        , balanceParam (ParameterCreation::add<Parameters::balance> (layout))
    {
    }

    // Created in the order of these members: the host order.
    juce::AudioParameterFloat& trimParam;
    juce::AudioParameterBool& invLParam;
    juce::AudioParameterBool& invRParam;
    juce::AudioParameterBool& monoParam;
    juce::AudioParameterFloat& balanceParam;
};
