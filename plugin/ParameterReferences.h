// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The five host parameters, typed, in the order hosts list and index them.

    Each one is created from its definition (ParameterLayout.h), kept here and added to the
    layout, which owns it from then on, as the tree that takes the layout over does after it.
    Nothing looks a parameter up by its ID, so there is no lookup that could come back null,
    and a reference of the wrong type does not compile.
*/
struct ParameterReferences
{
    /** Adds the five parameters to layout, named in the interface language of this moment. */
    explicit ParameterReferences (juce::AudioProcessorValueTreeState::ParameterLayout& layout);

    // Created in the order of these members: the host order.
    juce::AudioParameterFloat& trim;
    juce::AudioParameterBool& invL;
    juce::AudioParameterBool& invR;
    juce::AudioParameterBool& mono;
    juce::AudioParameterFloat& balance;
};
