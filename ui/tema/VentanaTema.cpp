// SPDX-License-Identifier: AGPL-3.0-or-later
#include "VentanaTema.h"

#include "Editor.h"

#include "plugin/Identity.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace fam
{
namespace
{
    /** The window as screen readers name it: its own title, then the panel's. */
    struct WindowHandler : juce::AccessibilityHandler
    {
        explicit WindowHandler (juce::DocumentWindow& w)
            : juce::AccessibilityHandler (w, juce::AccessibilityRole::window), window (w) {}

        juce::String getTitle() const override
        {
            const auto* content = window.getContentComponent();
            const auto contentTitle = content != nullptr ? content->getTitle() : juce::String();
            return contentTitle.isEmpty() ? window.getName() : window.getName() + juce::String::fromUTF8 (" \xc2\xb7 ") + contentTitle;
        }

        juce::DocumentWindow& window;
    };
} // namespace

VentanaTema::VentanaTema (ui::tema::Editor& content, juce::Component& mainEditor, std::function<void()> onCloseToUse)
    : juce::DocumentWindow (titleFor (mainEditor), juce::Colour (0xff000000u), juce::DocumentWindow::closeButton, true), onClose (std::move (onCloseToUse))
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);

    content.setTransform ({});
    content.setSize (ui::tema::Editor::panelWidth, ui::tema::Editor::panelHeight);
    setContentNonOwned (&content, true);

    setAlwaysOnTop (true);

    const auto* outermost = mainEditor.getTopLevelComponent();
    const auto pluginArea = outermost->getScreenBounds();
    std::optional<juce::Rectangle<int>> userArea;

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (pluginArea))
        userArea = display->userArea;

    setBounds (placeBeside (pluginArea, getWidth(), getHeight(), userArea));

    adoptContentColour();

    setVisible (true);
    startTimer (timerPeriodMs);
}

VentanaTema::~VentanaTema()
{
    stopTimer();

    // The content belongs to the plug-in's editor.
    clearContentComponent();
}

void VentanaTema::closeButtonPressed()
{
    // A local copy: the callback destroys this window.
    const auto close = onClose;

    if (close)
        close();
}

std::unique_ptr<juce::AccessibilityHandler> VentanaTema::createAccessibilityHandler()
{
    return std::make_unique<WindowHandler> (*this);
}

bool VentanaTema::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress (juce::KeyPress::escapeKey))
        return juce::DocumentWindow::keyPressed (key);

    // Not from within the key handling: closing destroys the window and its peer.
    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<VentanaTema> (this)]
                                     {
        if (window != nullptr)
            window->closeButtonPressed(); });

    return true;
}

void VentanaTema::timerCallback()
{
    adoptContentColour();
}

void VentanaTema::adoptContentColour()
{
    auto* content = getContentComponent();

    if (content == nullptr || content->getWidth() <= 8)
        return;

    // Two pixels wide, of which the first is used: the software renderer fills paths into an
    // image one pixel wide at less than full opacity (alpha 253), so a 1 × 1 snapshot would
    // never count as opaque.
    const auto snapshot = content->createComponentSnapshot ({ 14, content->getHeight() / 2, 2, 1 }, true, 1.0f);

    if (! snapshot.isValid())
        return;

    const auto sample = snapshot.getPixelAt (0, 0);

    if (sample.isOpaque() && sample != getBackgroundColour())
        setBackgroundColour (sample);
}

juce::String VentanaTema::titleFor (juce::Component& mainEditor)
{
    if (auto* pluginEditor = dynamic_cast<juce::AudioProcessorEditor*> (mainEditor.getTopLevelComponent()))
        if (auto* processor = pluginEditor->getAudioProcessor())
            return processor->getName();

    return Identity::manufacturer;
}

juce::Rectangle<int> VentanaTema::placeBeside (juce::Rectangle<int> plugin, int width, int height, std::optional<juce::Rectangle<int>> userArea)
{
    constexpr int gap = 8, inset = 10;
    const auto area = userArea.value_or (plugin);

    // Right of the plug-in, bottom edges level; else to its left; else inside its corner.
    juce::Rectangle<int> r (plugin.getRight() + gap, plugin.getBottom() - height, width, height);

    if (! area.contains (r))
        r.setX (plugin.getX() - width - gap);

    if (! area.contains (r))
        r.setPosition (plugin.getRight() - width - inset, plugin.getBottom() - height - inset);

    const int x = r.getX() < area.getX() ? area.getX() : juce::jmin (r.getX(), area.getX() + juce::jmax (0, area.getWidth() - width));
    const int y = r.getY() < area.getY() ? area.getY() : juce::jmin (r.getY(), area.getY() + juce::jmax (0, area.getHeight() - height));

    return { x, y, juce::jmin (width, area.getWidth()), juce::jmin (height, area.getHeight()) };
}
} // namespace fam
