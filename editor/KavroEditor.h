// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "CanvasLayout.h"
#include "MeterTick.h"
#include "ValueEntry.h"
#include "plugin/KavroAudioProcessor.h"
#include "plugin/Texts.h"
#include "ui/ButtonPressKeys.h"
#include "ui/ClickZone.h"
#include "ui/FocusRingTracker.h"
#include "ui/Knob.h"
#include "ui/MeterHit.h"
#include "ui/StatusButton.h"
#include "ui/TipsWindow.h"
#include "ui/TurquesaLookAndFeel.h"
#include "ui/WindowTabKeys.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <variant>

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

    The controls are the rows of one table (controls): where each sits, its tip, its name
    for screen readers, its place in the Tab order and how its focus ring is drawn.

    The window's size, the parameters and the meter values live in the processor; language,
    tips and theme in UserSettings. A 33 ms timer follows the meter, the tips flag, the theme
    generation and the channel count.

    Message thread only; the audio thread is met through the processor's atomics and the
    framework's parameter objects.
*/
class KavroEditor : public juce::AudioProcessorEditor
    , public juce::Timer
{
public:
    /** The canvas every child is laid out on, in units. */
    static constexpr int canvasWidth = CanvasLayout::width;
    static constexpr int canvasHeight = CanvasLayout::height;

    explicit KavroEditor (KavroAudioProcessor& processorToEdit);
    ~KavroEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** Follows the window the editor sits in, for Tab from the window itself. */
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

    /** The language button: switches every text to the next language, for the whole
        process, and remembers the choice. */
    void toggleLanguage();

    /** The tips button: switches the tooltips of every editor on or off and remembers it. */
    void toggleTips();

    /** Opens the field for typing the trim value over the value plate, filled and selected. */
    void showValueEntry();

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

    /** How a control's focus ring is drawn: a circle round a dial, a ring just inside the
        control (the title zone, at the canvas' corner), one just outside, or one further
        out (the meter, so that it clears the column's caption and readout). */
    enum class Ring
    {
        aroundDial,
        inside,
        outside,
        wide
    };

    /** One control of the window: a row of the table. The rows are in the order the
        controls lie on the canvas, bottom first. */
    struct Control
    {
        template <typename ControlType>
        Control (ControlType& c, juce::Rectangle<int> canvasBounds, int tabOrder, Text tipText, std::variant<Text, const char*> titleText, Ring ringShape)
            : component (c), tooltipClient (c), bounds (canvasBounds), focusOrder (tabOrder), tip (tipText), title (titleText), ring (ringShape)
        {
        }

        juce::Component& component;
        juce::SettableTooltipClient& tooltipClient;
        juce::Rectangle<int> bounds;

        /** Its place in the Tab order, from 1: the order in which the controls are seen. */
        int focusOrder;
        Text tip;

        /** Its name for screen readers: a text in the current language, or a fixed one. */
        std::variant<Text, const char*> title;

        juce::String titleText() const
        {
            const auto* fixed = std::get_if<const char*> (&title);
            return fixed != nullptr ? juce::String (*fixed) : text (std::get<Text> (title));
        }

        Ring ring;
    };

    static constexpr std::size_t numControls = 9;

    std::array<Control, numControls> makeControls();
    void installTheme();
    void setUpKnobs();
    void setUpSwitches();
    void addControls();
    void restoreWindowSize();
    bool isOneChannel() const;

    KavroAudioProcessor& processor;
    ui::TurquesaLookAndFeel lookAndFeel;
    ui::TipsWindow tipsWindow;
    ui::ClickZone aboutZone;
    std::unique_ptr<juce::Drawable> emblem;
    Body body;
    Knob trimKnob, balanceKnob;
    ui::StatusButton invLButton;
    ui::StatusButton invRButton;
    ui::StatusButton monoButton { FixedText::mono };
    juce::TextButton langButton;
    ui::StatusButton tipsButton { FixedText::tips };
    ValueEntry valueEntry;
    MeterHit meter;
    // Declared after the controls they observe, so they go first.
    std::unique_ptr<juce::SliderParameterAttachment> trimAttachment, balanceAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> invLAttachment, invRAttachment, monoAttachment;
    const CanvasLayout layout;
    const std::array<Control, numControls> controls;
    MeterTick meterTick;
    bool oneChannel = false;
    std::unique_ptr<ui::tema::Editor> themeEditor;
    std::unique_ptr<fam::VentanaTema> themeWindow;
    int lastSeenGeneration = -1;
    ui::ButtonPressKeys buttonKeys;

    // The value field shows its own outline.
    ui::FocusRingTracker focusRing { body, valueEntry };
    ui::WindowTabKeys windowKeys { body, [this]
                                   { focusRing.show (true); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KavroEditor)
};
