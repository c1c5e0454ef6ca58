// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ui
{
/** A text button that shows an on or off state (the polarity, mono and tips buttons). For
    screen readers it is a toggle button whose checked state is its toggle state, and whose
    press and toggle actions both click it the way the framework delivers a click, so that the
    parameter attachment and onClick hear of it. (The framework's own toggle action only sets
    the state, which no attachment sees.) */
class StatusButton : public juce::TextButton
{
public:
    explicit StatusButton (const juce::String& caption = {});
    ~StatusButton() override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusButton)
};
} // namespace ui
