// SPDX-License-Identifier: AGPL-3.0-or-later
#include "MeterHit.h"

namespace
{
/** What the meter says, which nobody can set. */
class LevelsValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit LevelsValue (MeterHit& m)
        : meter (m) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return meter.levelsText ? meter.levelsText() : juce::String(); }
    void setValueAsString (const juce::String&) override {}

private:
    MeterHit& meter;
};
} // namespace

MeterHit::MeterHit()
{
    // Reached by Tab but never by a click, so the mouse leaves the focus where it was.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

MeterHit::~MeterHit() = default;

void MeterHit::mouseDown (const juce::MouseEvent&)
{
    press();
}

std::unique_ptr<juce::AccessibilityHandler> MeterHit::createAccessibilityHandler()
{
    return makeAccessibilityHandler (juce::AccessibilityRole::staticText, juce::AccessibilityHandler::Interfaces { std::make_unique<LevelsValue> (*this) });
}
