// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "support/UiTestSupport.h"
#include "support/XScreen.h"

#include "editor/KavroEditor.h"
#include "plugin/KavroAudioProcessor.h"

#include <memory>

/** Reaches the editor's members the way the tests need them. */
class KavroEditorTestAccess
{
public:
    explicit KavroEditorTestAccess (KavroEditor& e)
        : editor (e) {}

    KavroEditor::Body& body() { return editor.body; }
    ui::TipsWindow& tipsWindow() { return editor.tipsWindow; }
    ui::ClickZone& aboutZone() { return editor.aboutZone; }
    bool hasEmblem() const { return editor.emblem != nullptr; }
    Knob& trimKnob() { return editor.trimKnob; }
    Knob& balanceKnob() { return editor.balanceKnob; }
    juce::TextButton& invLButton() { return editor.invLButton; }
    juce::TextButton& invRButton() { return editor.invRButton; }
    juce::TextButton& monoButton() { return editor.monoButton; }
    juce::TextButton& langButton() { return editor.langButton; }
    juce::TextButton& tipsButton() { return editor.tipsButton; }
    juce::TextEditor& valueEntry() { return editor.valueEntry; }
    MeterHit& meter() { return editor.meter; }
    ui::ButtonPressKeys& buttonKeys() { return editor.buttonKeys; }
    void showFocusRing (bool shown) { editor.focusRing.show (shown); }
    void showValueEntry() { editor.showValueEntry(); }
    void openThemeWindow() { editor.openThemeWindow(); }
    juce::Component* ringedControl() const { return editor.focusRing.ringedControl(); }
    juce::LookAndFeel& lookAndFeel() { return editor.lookAndFeel; }

    juce::Rectangle<int> trimValueArea() const { return editor.layout.trimValueArea; }
    juce::Rectangle<int> balanceValueArea() const { return editor.layout.balanceValueArea; }
    juce::Rectangle<int> meterArea() const { return editor.layout.meterArea; }
    juce::Rectangle<int> barArea() const { return editor.layout.barArea; }
    juce::Rectangle<int> readoutArea() const { return editor.layout.readoutArea; }

    float shownPeakDb (int channel) const { return editor.meterTick.shownPeakDb (channel); }
    MeterTick& meterTick() { return editor.meterTick; }
    bool oneChannel() const { return editor.oneChannel; }
    int lastSeenGeneration() const { return editor.lastSeenGeneration; }

private:
    KavroEditor& editor;
};

namespace edtest
{
using namespace uitest;

/** A processor on a mono or a stereo insert, prepared as a host would. */
inline std::unique_ptr<KavroAudioProcessor> makeProcessor (int channels)
{
    auto p = std::make_unique<KavroAudioProcessor>();

    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (p->setBusesLayout (mono));
    }

    p->prepareToPlay (48000.0, 512);
    return p;
}

/** Switches a processor between a mono and a stereo insert, as a host does on a track change. */
inline void setChannels (KavroAudioProcessor& p, int channels)
{
    juce::AudioProcessor::BusesLayout layout;
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (p.setBusesLayout (layout));
}

/** A fresh user, a processor and its editor in the chosen language. */
class EditorTest : public FreshUser
{
protected:
    void open (int channels = 2, bool english = true)
    {
        access.reset();
        editor.reset();
        auto& settings = UserSettings::instance();
        settings.setLanguage (english ? Language::english : Language::spanish);
        processor = makeProcessor (channels);
        reopen();
    }

    /** Closes the editor (if any) and creates a new one for the same processor. */
    void reopen()
    {
        access.reset();
        editor.reset();
        editor.reset (dynamic_cast<KavroEditor*> (processor->createEditor()));
        ASSERT_NE (editor, nullptr);
        access = std::make_unique<KavroEditorTestAccess> (*editor);

        // Every tick is one period of the window's timer (30 a second), however fast the test
        // runs.
        access->meterTick().setClock ([t = 0.0]() mutable
                                      { return t += 1000.0 / 30.0; });
    }

    void TearDown() override
    {
        access.reset();
        editor.reset();
        processor.reset();
        FreshUser::TearDown();
    }

    /** The editor's window drawn through its component tree, at its current size. */
    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    /** The pixel that covers canvas point (x, y) in a snapshot at the editor's current size. */
    juce::Colour canvasPixel (const juce::Image& image, float x, float y) const
    {
        const float s = (float) editor->getWidth() / 500.0f;
        return image.getPixelAt ((int) std::floor (x * s), (int) std::floor (y * s));
    }

    /** Image pixels of a canvas rectangle in a snapshot at the editor's current size. */
    juce::Rectangle<int> canvasRegion (juce::Rectangle<float> r) const
    {
        const float s = (float) editor->getWidth() / 500.0f;
        return (r * s).getSmallestIntegerContainer();
    }

    /** One tick of the editor's timer, as the framework would run it every 33 ms. */
    void tick (int n = 1)
    {
        for (int i = 0; i < n; ++i)
            editor->timerCallback();
    }

    static juce::Colour role (ColourRole r) { return ui::tema::colour (r); }

    std::unique_ptr<KavroAudioProcessor> processor;
    std::unique_ptr<KavroEditor> editor;
    std::unique_ptr<KavroEditorTestAccess> access;
};

/** An editor test on the virtual screen: skipped unless ctest runs it under xvfb-run. A derived
    SetUp goes on only if this one did not skip. */
class EditorScreenTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();

        if (! xscreen::available())
            GTEST_SKIP() << "on-screen test: ctest runs it under xvfb-run (editor.on_screen)";

        xscreen::prepare();
    }
};

/** Records what a host would see of one parameter: value changes and gestures. */
struct ParameterRecorder : juce::AudioProcessorParameter::Listener
{
    explicit ParameterRecorder (juce::AudioProcessorParameter& p)
        : param (p) { param.addListener (this); }
    ~ParameterRecorder() override { param.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }

    juce::AudioProcessorParameter& param;
    int changes = 0, gestureStarts = 0, gestureEnds = 0;
};
} // namespace edtest
