// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "support/EditorTestSupport.h"
#include "support/TemaTestSupport.h"

#include <memory>
#include <optional>

namespace tematest
{
/** The plug-in's own window on the display, opened as a host opens it, for a stereo processor
    prepared as a host would. Every test starts in English. */
class PluginWindowTest : public TemaTest
{
protected:
    void setUpOnDisplay() override
    {
        setEnglish (true);
        processor = edtest::makeProcessor (2);
    }

    void TearDown() override
    {
        close();
        processor.reset();
        TemaTest::TearDown();
    }

    /** Closes the open window (if any) and opens a new one on the desktop with its top left
        corner at a point of the screen, at a size if one is given. */
    void openEditor (juce::Point<int> topLeft, std::optional<juce::Point<int>> size = std::nullopt)
    {
        close();
        editor.reset (dynamic_cast<KavroEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        access = std::make_unique<KavroEditorTestAccess> (*editor);

        if (size.has_value())
            editor->setSize (size->x, size->y);

        editor->setTopLeftPosition (topLeft);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void close()
    {
        access.reset();
        editor.reset();
    }

    std::unique_ptr<KavroAudioProcessor> processor;
    std::unique_ptr<KavroEditor> editor;
    std::unique_ptr<KavroEditorTestAccess> access;
};
} // namespace tematest
