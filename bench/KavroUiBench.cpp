// SPDX-License-Identifier: AGPL-3.0-or-later
// Painting the main window with the software renderer: the whole window at 500 × 300 and at
// 1000 × 600, and one meter tick (the timer's peak update plus the repaint of the meter
// column, painted the way a window's peer paints a dirty region: the whole component tree,
// clipped to it).
#include "editor/KavroEditor.h"
#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
struct Window
{
    explicit Window (int width)
    {
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<KavroEditor> (processor);
        editor->setSize (width, width * 3 / 5);
        image = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());

        // A level on both bars and a maximum in the readout, as while audio plays.
        processor.maxPeak = 0.8f;
        processor.editorPeak[0] = 0.7f;
        processor.editorPeak[1] = 0.6f;
        editor->timerCallback();
    }

    ~Window() { editor.reset(); }

    /** The meter column in window pixels. */
    juce::Rectangle<int> meterPixels() const
    {
        const float scale = (float) editor->getWidth() / (float) KavroEditor::canvasWidth;
        return (juce::Rectangle<float> (372.0f, 60.0f, 112.0f, 202.0f) * scale).getSmallestIntegerContainer();
    }

    KavroAudioProcessor processor;
    std::unique_ptr<KavroEditor> editor;
    juce::Image image;
};

void paintWholeWindow (benchmark::State& state)
{
    Window window ((int) state.range (0));

    for (auto _ : state)
    {
        juce::Graphics g (window.image);
        window.editor->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (window.image.getPixelAt (0, 0));
    }
}

void meterTick (benchmark::State& state)
{
    Window window ((int) state.range (0));
    const auto dirty = window.meterPixels();
    float level = 0.5f;

    for (auto _ : state)
    {
        // New peaks from the audio thread, then the tick and the repaint it asks for.
        level = level > 0.9f ? 0.3f : level + 0.05f;
        window.processor.editorPeak[0] = level;
        window.processor.editorPeak[1] = level * 0.8f;
        window.editor->timerCallback();

        juce::Graphics g (window.image);
        g.reduceClipRegion (dirty);
        window.editor->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (window.image.getPixelAt (dirty.getX(), dirty.getY()));
    }
}

BENCHMARK (paintWholeWindow)->Arg (500)->Arg (1000)->Unit (benchmark::kMicrosecond);
BENCHMARK (meterTick)->Arg (500)->Arg (1000)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    // The editor reads the per-user settings and themes: never the real user's.
    const TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI framework;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
