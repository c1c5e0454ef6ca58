// SPDX-License-Identifier: AGPL-3.0-or-later
// What a screen reader gets through the framework's accessibility handlers: roles, titles in
// the language in force, the knobs' values in the window's own texts (and set the way a typed
// value is, one host gesture each), the toggles' states and actions, and the meter's levels.
#include "support/EditorTestSupport.h"
#include "support/XScreen.h"

using namespace edtest;

namespace
{
using Role = juce::AccessibilityRole;

// The typographic minus, U+2212, not the ASCII hyphen. The window writes its values with it, and
// the cases below also type it.
const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");

/** The framework gives a component its handler only once it is in a window, so these run on
    the virtual screen (ctest's editor.on_screen entry). */
class AccessibilityOnScreen : public EditorScreenTest
{
protected:
    void TearDown() override
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();

        EditorTest::TearDown();
    }

    /** A new editor in a window of its own. */
    void show (int channels, bool english)
    {
        // Tests call show() several times, so the last editor leaves the desktop before open()
        // replaces it. References to its controls and handlers must be fetched again afterwards.
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();

        open (channels, english);
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (pumpUntil (5000, [this]
                                { return editor->getPeer() != nullptr; }));
    }

    static juce::AccessibilityHandler& handlerOf (juce::Component& c)
    {
        // The component must already be in a window, so show() comes first. The check is an EXPECT
        // because ASSERT works only in functions that return void.
        auto* h = c.getAccessibilityHandler();
        EXPECT_NE (h, nullptr);
        return *h;
    }
};

TEST_F (AccessibilityOnScreen, EveryControlHasItsRoleAndATitleThatFollowsTheLanguage)
{
    struct Case
    {
        // A function rather than a reference, since each show() makes new controls and the table
        // outlives them. The lambdas name their return type so that they give back the control
        // itself as a Component.
        juce::Component& (*control) (KavroEditorTestAccess&);
        Role role;
        const char* english;
        const char* spanish;
    };

    const Case cases[] {
        { [] (KavroEditorTestAccess& a) -> juce::Component&
          { return a.aboutZone(); },
          Role::button,
          "About KAVRO",
          "Acerca de KAVRO" },
        { [] (KavroEditorTestAccess& a) -> juce::Component&
          { return a.langButton(); },
          Role::button,
          "Language",
          "Idioma" },
        { [] (KavroEditorTestAccess& a) -> juce::Component&
          { return a.tipsButton(); },
          Role::toggleButton,
          "Tips",
          "Ayudas" },
        { [] (KavroEditorTestAccess& a) -> juce::Component&
          { return a.trimKnob(); },
          Role::slider,
          "TRIM",
          "TRIM" },
        { [] (KavroEditorTestAccess& a) -> juce::Component&
          { return a.balanceKnob(); },
          Role::slider,
          "BALANCE",
          "BALANCE" },
        { [] (KavroEditorTestAccess& a) -> juce::Component&
          { return a.invLButton(); },
          Role::toggleButton,
          "Polarity L",
          "Polaridad L" },
        { [] (KavroEditorTestAccess& a) -> juce::Component&
          { return a.invRButton(); },
          Role::toggleButton,
          "Polarity R",
          "Polaridad R" },
        { [] (KavroEditorTestAccess& a) -> juce::Component&
          { return a.monoButton(); },
          Role::toggleButton,
          "MONO",
          "MONO" },
        { [] (KavroEditorTestAccess& a) -> juce::Component&
          { return a.meter(); },
          Role::staticText,
          "Output true peak",
          "True peak de la salida" },
    };

    // Four combinations: opened in either language, then switched while open. Opened in English
    // and switched, shownEnglish is true != true, so false, and the Spanish title is expected.
    for (const bool english : { true, false })
    {
        SCOPED_TRACE (english ? "opened in English" : "opened in Spanish");
        show (2, english);

        for (const bool switched : { false, true })
        {
            const bool shownEnglish = english != switched;

            for (const auto& c : cases)
            {
                auto& control = c.control (*access);
                SCOPED_TRACE (c.english);
                auto& h = handlerOf (control);
                EXPECT_EQ (h.getRole(), c.role);
                EXPECT_EQ (h.getTitle(), juce::String::fromUTF8 (shownEnglish ? c.english : c.spanish));
                // Only the presence of a description is checked, not its wording.
                EXPECT_FALSE (h.getDescription().isEmpty());
            }

            // Runs after both passes, so the second call puts the language back to the one the
            // editor was opened in.
            editor->toggleLanguage();
        }
    }
}

TEST_F (AccessibilityOnScreen, KnobValuesReadAndSetInTheWindowsOwnTexts)
{
    struct Case
    {
        bool trim;
        float start;
        const char* shown; // as read before setting
        juce::String typed;
        float expected;
    };

    // Values are shown with a decimal comma. A typed text may carry a sign and the unit, as
    // "+12,25 dB" does, and "40" is held to the top of the range, 24. For balance, left is
    // negative: "L 24" gives -24, and a bare minus 12 also means left.
    const Case cases[] {
        { true, -6.0f, "\xe2\x88\x92"
                       "6,0 dB",
          minus + "3,5",
          -3.5f },
        { true, 0.0f, "0,0 dB", "+12,25 dB", 12.25f },
        { true, 2.25f, "+2,25 dB", "40", 24.0f },
        { false, 0.0f, "C", "L 24", -24.0f },
        { false, -24.0f, "L 24", "R 7", 7.0f },
        { false, 30.0f, "R 30", "C", 0.0f },
        { false, 0.0f, "C", minus + "12", -12.0f },
    };

    for (const bool english : { true, false })
    {
        show (2, english);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.typed);
            auto& param = c.trim ? processor->trimParam : processor->balanceParam;
            auto& knob = c.trim ? access->trimKnob() : access->balanceKnob();
            // The host side works from 0 to 1, so the start value in dB or balance units is
            // converted first. It is set before the recorder exists, so it is not counted as a
            // gesture.
            param.setValueNotifyingHost (param.convertTo0to1 (c.start));

            auto* value = handlerOf (knob).getValueInterface();
            ASSERT_NE (value, nullptr);
            EXPECT_FALSE (value->isReadOnly());
            EXPECT_EQ (value->getCurrentValueAsString(), juce::String::fromUTF8 (c.shown));

            // A new recorder for each case, so its counts cover just the one text set below.
            ParameterRecorder host (param);
            value->setValueAsString (c.typed);
            // The value passes through the 0 to 1 range and back, which can cost a float its last
            // digits.
            EXPECT_NEAR (param.get(), c.expected, 1.0e-4f);
            // One start and one end, so that the host sees the whole entry as a single edit.
            EXPECT_EQ (host.gestureStarts, 1);
            EXPECT_EQ (host.gestureEnds, 1);
        }

        // Text that is no value changes nothing.
        processor->trimParam.setValueNotifyingHost (processor->trimParam.convertTo0to1 (-7.25f));
        handlerOf (access->trimKnob()).getValueInterface()->setValueAsString ("abc");
        // Compared exactly, unlike above: the parameter must be left alone, not set again to
        // something close. The cases before leave TRIM elsewhere, so -7.25 can only come from the
        // line that set it here.
        EXPECT_EQ (processor->trimParam.get(), -7.25f);
    }
}

TEST_F (AccessibilityOnScreen, TogglesReportTheirStateAndTheirActionsReachTheHost)
{
    show (2, true);
    auto& a = *access;

    // Pointers, because an initializer list cannot hold references. All three start unchecked, so
    // a checked state further down must come from the actions.
    for (auto* button : { &a.invLButton(), &a.invRButton(), &a.monoButton() })
    {
        auto& h = handlerOf (*button);
        EXPECT_TRUE (h.getCurrentState().isCheckable());
        EXPECT_FALSE (h.getCurrentState().isChecked());
    }

    // One switch is worked by toggle and the other by press, as a screen reader may use either.
    // The parameters may follow only after some messages, hence the wait below.
    ASSERT_TRUE (handlerOf (a.invLButton()).getActions().invoke (juce::AccessibilityActionType::toggle));
    ASSERT_TRUE (handlerOf (a.monoButton()).getActions().invoke (juce::AccessibilityActionType::press));
    ASSERT_TRUE (pumpUntil (1000, [&]
                            { return processor->invLParam.get() && processor->monoParam.get(); }));
    EXPECT_TRUE (handlerOf (a.invLButton()).getCurrentState().isChecked());
    // The left switch must not carry the right one with it.
    EXPECT_FALSE (processor->invRParam.get());

    // Tips: the state is the setting's.
    EXPECT_TRUE (handlerOf (a.tipsButton()).getCurrentState().isChecked());
    ASSERT_TRUE (handlerOf (a.tipsButton()).getActions().invoke (juce::AccessibilityActionType::toggle));
    // Tips is a setting of the user rather than a parameter, so it is read from the shared
    // UserSettings instance and not from the processor.
    ASSERT_TRUE (pumpUntil (1000, []
                            { return ! UserSettings::instance().tipsEnabled(); }));
    EXPECT_FALSE (handlerOf (a.tipsButton()).getCurrentState().isChecked());
}

TEST_F (AccessibilityOnScreen, MeterReadsItsLevelsAndMaximumAndResetsOnPress)
{
    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    const auto inf = juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e");

    for (const bool english : { true, false })
    {
        SCOPED_TRACE (english ? "English" : "Spanish");
        const juce::String maximum = juce::String::fromUTF8 (english ? "maximum" : "m\xc3\xa1ximo");

        show (2, english);
        // This pointer belongs to the editor now open. After show (1, english) further down, the
        // interface is fetched again from the new one.
        auto* value = handlerOf (access->meter()).getValueInterface();
        ASSERT_NE (value, nullptr);
        EXPECT_TRUE (value->isReadOnly());
        // Nothing has been measured yet, and a peak of zero reads as minus infinity.
        EXPECT_EQ (value->getCurrentValueAsString(), "L " + inf + dot + "R " + inf + dot + maximum + " " + inf + " dBTP");

        // Linear peaks, shown in decibels as 20 log10: 0.5 gives -6.02, shown as 6,0 after the
        // minus, and 0.25 gives -12.04, shown as 12,0. The maximum is a value of its own and is
        // stored separately.
        processor->editorPeak[0].store (0.5f);
        processor->editorPeak[1].store (0.25f);
        processor->maxPeak.store (0.5f);
        // The meter takes over the stored peaks on a tick, so the text is read only after one.
        tick();
        EXPECT_EQ (value->getCurrentValueAsString(),
                   "L " + minus + "6,0" + dot + "R " + minus + "12,0" + dot + maximum + " " + minus + "6,0 dBTP");

        ASSERT_TRUE (handlerOf (access->meter()).getActions().invoke (juce::AccessibilityActionType::press));
        // Checked without pumping: the press clears the processor's maximum before invoke()
        // returns.
        EXPECT_EQ (processor->maxPeak.load(), 0.0f);

        // One channel: one level.
        show (1, english);
        // With a single channel the level stands without the L and R labels.
        EXPECT_EQ (handlerOf (access->meter()).getValueInterface()->getCurrentValueAsString(),
                   inf + dot + maximum + " " + inf + " dBTP");
    }
}
} // namespace
