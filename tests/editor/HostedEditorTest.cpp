// SPDX-License-Identifier: AGPL-3.0-or-later
// The built VST3 bundle's window, as a host opens it through the framework's hosting: the
// editor is created and embedded in a window on a (virtual) screen, resized to 1000 × 600 and
// destroyed, with the plug-in still alive and working afterwards. The executable is linked
// with the leak sanitizer, so memory lost by the plug-in or the hosting fails the run at exit.
// It skips itself unless KAVRO_TEST_ON_SCREEN is set: ctest runs it under xvfb-run.
#include "support/MessagePump.h"
#include "support/Renders.h"
#include "support/XScreen.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
using testsupport::pumpUntil;

/** The editor size that the plug-in keeps in its state (attributes uiW and uiH of its root
    element), read from the state the host saves: the hosting wraps the plug-in's own state,
    base64-encoded, in an element IComponent. */
juce::Point<int> storedSize (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    const auto wrapper = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (wrapper == nullptr || wrapper->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock component;
    component.fromBase64Encoding (wrapper->getChildByName ("IComponent")->getAllSubText());

    // The plug-in's state is the framework's XML-in-binary form: find it inside the block.
    const auto* bytes = static_cast<const char*> (component.getData());

    for (size_t i = 0; i + 8 <= component.getSize(); ++i)
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (bytes + i, (int) (component.getSize() - i)))
            return { xml->getIntAttribute ("uiW"), xml->getIntAttribute ("uiH") };

    return {};
}

TEST (HostedEditorOnScreen, Vst3EditorOpensResizesAndCloses)
{
    if (! xscreen::available())
        GTEST_SKIP() << "on-screen test: ctest runs it under xvfb-run (editor.host_on_screen)";

    xscreen::prepare();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, KAVRO_VST3_BUNDLE);
    ASSERT_EQ (types.size(), 1);

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (plugin->hasEditor());

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 500);
        EXPECT_EQ (editor->getHeight(), 300);

        editor->setTopLeftPosition (10, 10);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        ASSERT_TRUE (pumpUntil (5000, [&]
                                { return editor->isShowing(); }));

        // The plug-in's own window is embedded and painted: its top band in the panel colour.
        const juce::Colour panel { 0xff131a1bu };
        const auto painted = [&] (int scale)
        {
            const auto shot = xscreen::captureScreen (editor->getScreenBounds());
            return shot.isValid() && shot.getPixelAt (300 * scale, 3 * scale) == panel
                   && shot.getPixelAt (300 * scale, 277 * scale) == panel;
        };

        EXPECT_TRUE (pumpUntil (10000, [&]
                                { return painted (1); }));
        EXPECT_TRUE (testsupport::writePng (xscreen::captureScreen (editor->getScreenBounds()), testsupport::renderFile ("hosted_vst3_500")));

        // The host resizes the window; the plug-in's editor follows and remembers the size.
        editor->setSize (1000, 600);
        EXPECT_TRUE (pumpUntil (10000, [&]
                                { return storedSize (*plugin) == juce::Point<int> (1000, 600); }))
            << storedSize (*plugin).toString();
        EXPECT_TRUE (pumpUntil (10000, [&]
                                { return painted (2); }));
        EXPECT_TRUE (testsupport::writePng (xscreen::captureScreen (editor->getScreenBounds()), testsupport::renderFile ("hosted_vst3_1000")));

        editor->removeFromDesktop();
    }

    pumpUntil (300);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    EXPECT_EQ (storedSize (*plugin), juce::Point<int> (1000, 600));

    // The plug-in goes on working without its editor, and a new editor opens at the stored size.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1000);
        EXPECT_EQ (editor->getHeight(), 600);
    }

    plugin->releaseResources();
    plugin.reset();
    pumpUntil (200);
}
} // namespace
