// SPDX-License-Identifier: AGPL-3.0-or-later
#include "ParameterLayout.h"

#include "UserSettings.h"

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using juce::AudioParameterBool;
    using juce::AudioParameterFloat;
    using juce::ParameterID;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { ParamIDs::trim, ParamIDs::version },
                                                       "Trim",
                                                       juce::NormalisableRange<float> (ParamRanges::trimMin, ParamRanges::trimMax, ParamRanges::trimStep),
                                                       0.0f,
                                                       juce::AudioParameterFloatAttributes().withLabel ("dB")));

    // The polarity names follow the interface language at the moment the processor is
    // constructed; the language is asked separately for each of the two.
    auto& settings = UserSettings::instance();

    layout.add (std::make_unique<AudioParameterBool> (ParameterID { ParamIDs::invL, ParamIDs::version },
                                                      settings.isEnglish() ? "Polarity L" : "Polaridad L",
                                                      false));

    layout.add (std::make_unique<AudioParameterBool> (ParameterID { ParamIDs::invR, ParamIDs::version },
                                                      settings.isEnglish() ? "Polarity R" : "Polaridad R",
                                                      false));

    layout.add (std::make_unique<AudioParameterBool> (ParameterID { ParamIDs::mono, ParamIDs::version },
                                                      "Mono",
                                                      false));

    layout.add (std::make_unique<AudioParameterFloat> (ParameterID { ParamIDs::balance, ParamIDs::version },
                                                       "Balance",
                                                       juce::NormalisableRange<float> (ParamRanges::balanceMin, ParamRanges::balanceMax, ParamRanges::balanceStep),
                                                       0.0f));
    return layout;
}
