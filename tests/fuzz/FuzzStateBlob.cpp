// SPDX-License-Identifier: AGPL-3.0-or-later
// A session blob as a host hands it over: anything at all, through setStateInformation.
#include "FuzzProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using fuzzsupport::processor;
    using fuzzsupport::require;

    processor->setStateInformation (data, static_cast<int> (size));

    const int w = processor->uiW.load(), h = processor->uiH.load();
    require (w >= 0 && w <= KavroAudioProcessor::maxStoredSize, "stored width in range");
    require (h >= 0 && h <= KavroAudioProcessor::maxStoredSize, "stored height in range");

    for (auto* p : processor->getParameters())
    {
        const float v = p->getValue();
        require (v >= 0.0f && v <= 1.0f, "parameter values normalised and finite");
    }

    // What is restored can be saved and restored again to the same state.
    juce::MemoryBlock saved, again;
    processor->getStateInformation (saved);
    processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    processor->getStateInformation (again);
    require (saved == again, "a saved state restores to itself");
    return 0;
}
