// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace ui::tema
{
class Editor;
}

namespace fam
{
/** The small always-on-top window that holds the theme editor beside the plug-in window.

    It shows the editor without owning it, takes its title from the plug-in (or the maker's
    name when the plug-in is wrapped in another component), places itself to the right of the
    plug-in, else to its left, else inside its bottom-right corner, and every 250 ms takes as
    its background the colour that its content shows near its left edge, so that the window
    follows the live colours.

    The close button calls onClose, which destroys the window; so does Escape, from the
    message loop, once the key has left the window.
*/
class VentanaTema : public juce::DocumentWindow
    , public juce::Timer
{
public:
    /** Shows itself at once. mainEditor is the plug-in's editor, from which the title and the
        place on screen are taken. */
    VentanaTema (ui::tema::Editor& content, juce::Component& mainEditor, std::function<void()> onCloseToUse);
    ~VentanaTema() override;

    void closeButtonPressed() override;

    /** For screen readers the window is named after its title and its content's title
        ("KAVRO · CUSTOM THEME"), asked for when read, so it follows the language. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void timerCallback() override;

    /** Takes the colour that the content shows at (14, half its height) as the background. */
    void adoptContentColour();

    /** The plug-in's name if the editor's outermost parent is a plug-in editor, else
        "Fenrothalume". */
    static juce::String titleFor (juce::Component& mainEditor);

    /** Where a window of the given size goes beside the plug-in rectangle, kept inside the
        display's user area (none: the plug-in rectangle stands in for it). */
    static juce::Rectangle<int> placeBeside (juce::Rectangle<int> plugin, int width, int height, std::optional<juce::Rectangle<int>> userArea);

    static constexpr int timerPeriodMs = 250;

private:
    std::function<void()> onClose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VentanaTema)
};
} // namespace fam
