// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "plugin/KavroAudioProcessor.h"
#include "plugin/Texts.h"
#include "ui/ButtonPressKeys.h"
#include "ui/ClickZone.h"
#include "ui/Knob.h"
#include "ui/MeterHit.h"
#include "ui/StatusButton.h"
#include "ui/TipsWindow.h"
#include "ui/TurquesaLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ui::tema
{
class Editor;
}

namespace fam
{
class VentanaTema;
}

/** The plug-in's window. Everything inside it lives on a fixed canvas of 500 × 300 units, the
    Body, which is scaled uniformly to the window (5 : 3, from 400 × 240 to 1000 × 600 pixels).
    The knobs and the meter's hit area are invisible: the body paints the dials, captions,
    values and the meter behind them.

    The window's size, the parameters and the meter values live in the processor; language,
    tips and theme in UserSettings. A 33 ms timer follows the meter, the tips flag, the theme
    generation and the channel count.

    Message thread only; the audio thread is met through the processor's atomics and the
    framework's parameter objects.
*/
class KavroEditor : public juce::AudioProcessorEditor
    , public juce::Timer
    , private juce::FocusChangeListener
{
public:
    /** The canvas every child is laid out on, in units. */
    static constexpr int canvasWidth = 500;
    static constexpr int canvasHeight = 300;

    explicit KavroEditor (KavroAudioProcessor& processorToEdit);
    ~KavroEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** Follows the window the editor sits in, for windowKeys. */
    void parentHierarchyChanged() override;

    /** Any press in the window hides the focus ring until the next key, and a press outside
        the value field closes it without a change. */
    void mouseDown (const juce::MouseEvent& e) override;

    /** Paints the canvas, in canvas units: bands, title, dials, captions, values, meter. */
    void paintBody (juce::Graphics& g);

    /** Adopts the current palette generation: recolours the look-and-feel and repaints. */
    void refreshTheme();

    /** Sets the maximum of the meter back to nothing measured. */
    void resetMaximum();

    /** Paints the meter column (part of paintBody). */
    void paintMeter (juce::Graphics& g);

    /** Puts captions, tooltips and the channel-dependent states in place, in the current
        language. */
    void refreshTexts();

    /** What the meter says to a screen reader: each channel's shown level and the maximum,
        in the meter's own level texts. */
    juce::String meterLevelsText() const;

    /** The language button: switches every text between Spanish and English, for the whole
        process, and remembers the choice. */
    void toggleLanguage();

    /** The tips button: switches the tooltips of every editor on or off and remembers it. */
    void toggleTips();

    /** Opens the field for typing the trim value over the value plate, filled and selected. */
    void showValueEntry();

    /** Applies the typed trim value (Return) and closes the field. */
    void commitValueEntry();

    /** Hides the field; if it had the focus, TRIM takes it back. */
    void closeValueEntryToTrim();

    /** The title zone: opens the About box, from which the theme menu opens. */
    void showAbout();

    /** Opens the theme editor in its window, starting from the colours in force; a window
        already open is closed first, without restoring anything. */
    void openThemeWindow();

    /** The canvas. Only the editor sets its bounds, always to 500 × 300 units. */
    class Body : public juce::Component
    {
    public:
        explicit Body (KavroEditor& owner);

        void paint (juce::Graphics& g) override;

        /** A double-click on the trim value row opens the value field; nothing else. */
        void mouseDown (const juce::MouseEvent& e) override;

        /** The focus ring, over the control that has the keyboard focus. */
        void paintOverChildren (juce::Graphics& g) override;

        /** A key shows the focus ring: the focus is then being moved by keyboard. */
        bool keyStateChanged (bool isKeyDown) override;

    private:
        KavroEditor& editor;

        JUCE_DECLARE_NON_COPYABLE (Body)
    };

private:
    friend class KavroEditorTestAccess;

    /** Tab and Shift+Tab while a window around the editor (the Standalone application's) holds
        the keyboard focus itself, where the framework's Tab leads nowhere: they enter the
        controls at the first or the last one and show the focus ring. */
    class WindowKeys : public juce::KeyListener
    {
    public:
        explicit WindowKeys (KavroEditor& owner);
        bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    private:
        KavroEditor& editor;
    };

    void updateMeterPeaks();
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void showFocusRing (bool shown);
    juce::Component* ringedControl() const;
    static void paintKnobLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);

    KavroAudioProcessor& processor;
    ui::TurquesaLookAndFeel lookAndFeel;
    ui::TipsWindow tipsWindow;
    ui::ClickZone aboutZone;
    std::unique_ptr<juce::Drawable> emblem;
    Body body;
    Knob trimKnob, balanceKnob;
    ui::StatusButton invLButton;
    ui::StatusButton invRButton;
    ui::StatusButton monoButton { "MONO" };
    juce::TextButton langButton;
    ui::StatusButton tipsButton { "?" };
    juce::TextEditor valueEntry;
    MeterHit meter;
    std::unique_ptr<juce::SliderParameterAttachment> trimAttachment, balanceAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> invLAttachment, invRAttachment, monoAttachment;
    juce::Rectangle<int> trimValueArea, balanceValueArea, meterArea, barArea, readoutArea;
    float shownPeakDb[2] { -100.0f, -100.0f };
    bool oneChannel = false;
    std::unique_ptr<ui::tema::Editor> themeEditor;
    std::unique_ptr<fam::VentanaTema> themeWindow;
    int lastSeenGeneration = -1;
    ui::ButtonPressKeys buttonKeys;
    bool focusRingShown = false;
    WindowKeys windowKeys { *this };
    juce::Component::SafePointer<juce::Component> keyWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KavroEditor)
};
