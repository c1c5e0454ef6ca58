// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
/** The editor's one tooltip window: the framework's tooltip window with a switch in
    front of its lookup. While tipFilter() answers false, no component gets a tip except the
    one whose component ID is exactly tipsButtonId (the tips button keeps its tip so that the
    user can find out how to switch tips on again). */
class TipsWindow : public juce::TooltipWindow
{
public:
    /** The component ID that keeps its tip while tips are off. */
    static constexpr const char* tipsButtonId = "turquesa.tips";

    /** Delay before a tip is shown, in milliseconds. */
    static constexpr int delayMs = 600;

    TipsWindow (juce::Component* parent, std::function<bool()> filter);
    ~TipsWindow() override;

    juce::String getTipFor (juce::Component& c) override;

    /** Asked on every lookup: whether tips are on. */
    std::function<bool()> tipFilter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TipsWindow)
};
} // namespace ui
