// SPDX-License-Identifier: AGPL-3.0-or-later
#include "StatusButton.h"

namespace ui
{
namespace
{
    // Presents a button to screen readers as a checkable toggle. State and title are read from the
    // button at each query, so nothing has to be kept in step here, and both actions go through
    // the button's own click.
    class StatusButtonHandler : public juce::AccessibilityHandler
    {
    public:
        explicit StatusButtonHandler (juce::Button& b)
            : juce::AccessibilityHandler (b, juce::AccessibilityRole::toggleButton, actionsFor (b)), button (b)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            // Checkable is set in both states, so that a screen reader can tell "off" from a
            // button that has no state.
            const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
            return button.getToggleState() ? state.withChecked() : state;
        }

        juce::String getTitle() const override
        {
            const auto title = juce::AccessibilityHandler::getTitle();
            return title.isEmpty() ? button.getButtonText() : title;
        }

    private:
        // Static because it runs while the base class is still being constructed. The lambdas hold
        // the button by reference, so it has to outlive the handler.
        static juce::AccessibilityActions actionsFor (juce::Button& b)
        {
            return juce::AccessibilityActions()
                .addAction (juce::AccessibilityActionType::press, [&b]
                            { b.triggerClick(); })
                .addAction (juce::AccessibilityActionType::toggle, [&b]
                            { b.triggerClick(); });
        }

        juce::Button& button;
    };
} // namespace

StatusButton::StatusButton (const juce::String& caption)
    : juce::TextButton (caption) {}

StatusButton::~StatusButton() = default;

std::unique_ptr<juce::AccessibilityHandler> StatusButton::createAccessibilityHandler()
{
    return std::make_unique<StatusButtonHandler> (*this);
}
} // namespace ui
