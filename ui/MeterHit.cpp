// SPDX-License-Identifier: AGPL-3.0-or-later
#include "MeterHit.h"

MeterHit::MeterHit() = default;

MeterHit::~MeterHit() = default;

void MeterHit::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
    {
        // A local copy: the callback may destroy this component.
        const auto callback = onClick;
        callback();
    }
}
