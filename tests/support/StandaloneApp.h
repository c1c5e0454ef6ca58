// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "EditorTestSupport.h"
#include "StandaloneSettings.h"
#include "plugin/Identity.h"

/** The built Standalone application, started as a child process of the test, and its main
    window on the virtual screen. Call xscreen::prepare() before start(). */
class StandaloneApp
{
public:
    StandaloneApp() = default;

    ~StandaloneApp()
    {
        if (process.isRunning())
            process.kill();
    }

    /** Starts the application and waits for its window, until the editor has painted: its top
        and footer bands in the panel colour. */
    ::testing::AssertionResult start()
    {
        if (! process.start (juce::StringArray { KAVRO_STANDALONE_PATH }, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return ::testing::AssertionFailure() << "the application did not start";

        window = xscreen::findWindow (Identity::name, 30000, {});

        if (window == 0)
            return ::testing::AssertionFailure() << "no window appeared\n"
                                                 << process.readAllProcessOutput();

        const auto panel = ui::tema::turquesa()[ColourRole::panel];
        constexpr int bands = KavroEditor::canvasWidth * 48;

        for (int attempt = 0; attempt < 200; ++attempt)
        {
            const auto shot = capture();

            if (shot.isValid() && shot.getWidth() * shot.getHeight() - edtest::countDifferent (shot, shot.getBounds(), panel, 0) > bands)
                return ::testing::AssertionSuccess();

            juce::Thread::sleep (50);
        }

        return ::testing::AssertionFailure() << "the editor did not paint";
    }

    /** Where the application keeps its settings (support/StandaloneSettings.h). */
    static juce::PropertiesFile::Options settingsOptions() { return testsupport::standaloneSettingsOptions(); }

    /** The window as the screen shows it now. */
    juce::Image capture() const { return xscreen::captureScreen (xscreen::screenBounds (window)); }

    /** Where the window shows the editor, in the window's own pixels: at the bottom, centred,
        at the canvas size (the first size of a new user's window). */
    juce::Rectangle<int> editorArea() const
    {
        const auto bounds = xscreen::screenBounds (window);
        return { (bounds.getWidth() - KavroEditor::canvasWidth) / 2, bounds.getHeight() - KavroEditor::canvasHeight, KavroEditor::canvasWidth, KavroEditor::canvasHeight };
    }

    /** Asks the window to close, as a window manager's close does, and waits for the
        application to quit. */
    ::testing::AssertionResult quit()
    {
        xscreen::requestClose (window);

        if (! process.waitForProcessToFinish (20000))
            return ::testing::AssertionFailure() << "the application did not quit on the close request";

        output = process.readAllProcessOutput();

        if (process.getExitCode() != 0)
            return ::testing::AssertionFailure() << "exit code " << process.getExitCode() << "\n"
                                                 << output;

        return ::testing::AssertionSuccess();
    }

    juce::ChildProcess process;
    unsigned long window = 0;

    /** Everything the application wrote, once it has quit. */
    juce::String output;

    JUCE_DECLARE_NON_COPYABLE (StandaloneApp)
};
