// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "EmbedInterface.h"
#include "KavroEmbed.h"
#include "dsp/MeterModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>

class KavroAudioProcessor;

/** The mixer view itself. The framework's VST3 wrapper asks it for extra edit-controller
    interfaces; it answers the host's embedding interface with its `ui` object, which the host
    then drives with paint, size and mouse messages on its user-interface thread.

    The view has no components and no timer: the host decides when to draw. It reads the
    processor's trim, its own pair of peak values (embedPeak) and the shared maximum directly.
*/
class KavroEmbed::Impl final : public juce::VST3ClientExtensions
{
public:
    /** clock: milliseconds for the bar's fall (empty: the framework's high-resolution
        counter); onDestruction: called first thing in the destructor (empty: nothing). Both
        are for tests, which put a view of their own in the processor's place. */
    Impl (KavroEmbed& owner, KavroAudioProcessor& processor, std::function<double()> clock = {}, std::function<void (const Impl&)> onDestruction = {});
    ~Impl() override;

    int32_t queryIEditController (const Steinberg::TUID iid, void** obj) override;

    /** Where the parts of the view go, in view units (pixels / display scale). */
    struct ViewLayout
    {
        juce::Rectangle<float> knob, value, readout, bar;
        juce::Justification justification { juce::Justification::centredLeft };
    };

    /** Wide views put the dial on the left and the texts and bar beside it; tall views put the
        dial on top and the texts and bar below, full width. */
    static ViewLayout layoutView (float width, float height);

    /** Font heights of the trim value and the maximum readout, in view units. */
    static float valueFontHeight (const ViewLayout& layout);
    static float readoutFontHeight (const ViewLayout& layout);

    /** Draws the view into the host's bitmap: 1 if drawn, 0 if not (bad input, or nothing
        changed and the host allows keeping its picture). */
    int paintView (reaper::EmbedBitmap* bitmap, const void* drawInfo);

    /** Dial drag, wheel and resets, and a press on the readout or bar resets the maximum.
        Returns reaper::mouseHandled or 0. */
    std::intptr_t handleMouse (int message, const void* drawInfo);

    /** Sets the trim, limited to its range and snapped to the parameter's grid, telling the host. */
    void setTrimDb (float dB);

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

    /** The object handed to the host. Its lifetime is the processor's: release never frees. */
    class Ui final : public reaper::IReaperUIEmbedInterface
    {
    public:
        explicit Ui (KavroEmbed& ownerIn) noexcept
            : owner (&ownerIn) {}
        ~Ui() = default;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
        Steinberg::uint32 PLUGIN_API addRef() override;
        Steinberg::uint32 PLUGIN_API release() override;
        std::intptr_t PLUGIN_API embedMessage (int message, std::intptr_t p2, std::intptr_t p3) override;

        KavroEmbed* owner;
        std::atomic<int> refCount { 1 };

        Ui (const Ui&) = delete;
        Ui& operator= (const Ui&) = delete;
    };

    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // The steps of paintView.
    static bool isDrawable (reaper::EmbedBitmap& bitmap);
    void takePeaks();
    struct Picture
    {
        int width, height; // pixels
        float scale, trim, maxPeak;
    };

    juce::String pictureKey (const Picture& picture) const;
    juce::Image drawPicture (const Picture& picture) const;
    static void copyRows (const juce::Image& image, reaper::EmbedBitmap& bitmap);

    // The gestures of handleMouse; each returns reaper::mouseHandled or 0.
    std::intptr_t pressAt (const ViewLayout& layout, juce::Point<float> pos, bool alt);
    std::intptr_t dragTo (juce::Point<float> pos, bool shift);
    std::intptr_t release();
    std::intptr_t resetTrim();
    std::intptr_t turnWheel (int amount, bool shift);

    KavroAudioProcessor& processor;
    const std::function<double()> clock;
    const std::function<void (const Impl&)> onDestruction;
    Ui ui;
    juce::String lastKey; // key of the picture drawn last
    double lastPaintTime = 0.0; // ms of the high-resolution counter; 0 = no paint yet
    float shownLevelDb = MeterModel::silenceDb; // level shown by the bar
    float dragLastY = 0.0f; // view units
    float dragValueDb = 0.0f; // running trim of the current drag, not snapped
    bool dragging = false;

    /** The largest view the size hints offer, in units. */
    static constexpr int maxViewWidth = 400, maxViewHeight = 200;

    /** The highest display scale drawn for (400 %). A bitmap larger than the largest view at
        that scale is a bad record rather than a picture to allocate and paint on the host's
        UI thread. */
    static constexpr int maxDisplayScale = 4;
    static constexpr int maxBitmapWidth = maxViewWidth * maxDisplayScale;
    static constexpr int maxBitmapHeight = maxViewHeight * maxDisplayScale;

    Impl (const Impl&) = delete;
    Impl& operator= (const Impl&) = delete;
};
