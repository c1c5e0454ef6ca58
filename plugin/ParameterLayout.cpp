// SPDX-License-Identifier: AGPL-3.0-or-later
#include "ParameterLayout.h"

// Builds a fresh layout from the definitions in Parameters::inHostOrder, adding parameters in that
// order. It follows the same creation rules as ParameterCreation::createParameter, so a change to
// one needs the matching change in the other.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto* p : Parameters::inHostOrder)
    {
        const juce::ParameterID id { p->id, Parameters::version };
        const auto name = text (p->name);

        if (p->isSwitch)
        {
            // The default is stored as a float, so 0.5 and above means on.
            layout.add (std::make_unique<juce::AudioParameterBool> (id, name, p->defaultValue >= 0.5f));
            continue;
        }

        juce::AudioParameterFloatAttributes attributes;

        if (*p->label != '\0')
            attributes = attributes.withLabel (p->label);

        layout.add (std::make_unique<juce::AudioParameterFloat> (
            id, name, juce::NormalisableRange<float> (p->minimum, p->maximum, p->step, p->skew), p->defaultValue, attributes));
    }

    return layout;
}
