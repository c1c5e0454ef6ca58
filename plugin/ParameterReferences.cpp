// SPDX-License-Identifier: AGPL-3.0-or-later
#include "ParameterReferences.h"

#include "ParameterLayout.h"

#include <memory>
#include <type_traits>

namespace
{
/** The parameter a definition describes: a switch is a bool parameter, anything else a
    float one. */
template <const ParameterDefinition& definition>
using ParameterType = std::conditional_t<definition.isSwitch, juce::AudioParameterBool, juce::AudioParameterFloat>;

// The definition is a template argument, so isSwitch is known at compile time and the function
// returns the concrete parameter class. add() relies on that to hand back a typed reference
// without a cast.
template <const ParameterDefinition& definition>
std::unique_ptr<ParameterType<definition>> createParameter()
{
    const juce::ParameterID id { definition.id, Parameters::version };
    const auto name = text (definition.name);

    // The branch not taken is discarded at compile time; with a plain if, both returns would have
    // to convert to the one return type and neither instantiation would compile.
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
    // Taken before the move, which leaves the pointer null. The parameter itself stays where it is
    // on the heap, so the reference holds for as long as the layout, or its next owner, keeps it.
    auto& reference = *parameter;
    layout.add (std::move (parameter));
    return reference;
}
} // namespace

// Members are initialised in the order the struct declares them, whatever the order of this list,
// so the declarations decide the order of the add() calls.
ParameterReferences::ParameterReferences (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
    : trim (add<Parameters::trim> (layout))
    , invL (add<Parameters::invL> (layout))
    , invR (add<Parameters::invR> (layout))
    , mono (add<Parameters::mono> (layout))
    , balance (add<Parameters::balance> (layout))
{
}
