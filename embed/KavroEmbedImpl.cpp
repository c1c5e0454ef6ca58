// SPDX-License-Identifier: AGPL-3.0-or-later
#include "KavroEmbedImpl.h"

#include "dsp/MeterModel.h"
#include "plugin/ParameterLayout.h"

#include "plugin/KavroAudioProcessor.h"
#include "plugin/LevelText.h"
#include "plugin/UserSettings.h"
#include "ui/DrawDial.h"
#include "ui/MonoFont.h"
#include "ui/tema/Palette.h"
#include "ui/tema/ThemeFiles.h"

#include <cmath>
#include <cstring>

namespace
{
// The host's display scale as a factor; anything below 1/256 means 100 %.
float scaleOf (const reaper::DrawInfo& info)
{
    const auto scale = info.scale();
    // The record counts in 1/256: 384 gives 1.5, while 0 or a negative number gives 1, so the
    // callers can divide by the result.
    return scale < 1 ? 1.0f : static_cast<float> (scale) / 256.0f;
}

juce::Rectangle<int> rounded (juce::Rectangle<float> r)
{
    // Position and size are rounded separately: x 2.4 with width 10.4 becomes 2 and 10.
    return { juce::roundToInt (r.getX()), juce::roundToInt (r.getY()), juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()) };
}
} // namespace

// While KavroEmbed builds its Impl, its impl pointer is not set yet, so ui may only store the
// owner's address here. An empty clock is replaced at once, so takePeaks can call it without a
// check.
KavroEmbed::Impl::Impl (KavroEmbed& owner, KavroAudioProcessor& processorIn, std::function<double()> clockIn, std::function<void (const Impl&)> onDestructionIn)
    : processor (processorIn), clock (clockIn ? std::move (clockIn) : []
                                          { return juce::Time::getMillisecondCounterHiRes(); })
    , onDestruction (std::move (onDestructionIn))
    , ui (owner)
{
}

KavroEmbed::Impl::~Impl()
{
    // Calling an empty std::function throws, hence the test. The members are still whole at this
    // point, so the callback may read them.
    if (onDestruction)
        onDestruction (*this);
}

int32_t KavroEmbed::Impl::queryIEditController (const Steinberg::TUID iid, void** obj)
{
    // The host gets the ui member, not this Impl; a granted query adds to ui's reference count.
    return ui.queryInterface (iid, obj);
}

//==============================================================================
KavroEmbed::Impl::ViewLayout KavroEmbed::Impl::layoutView (float w, float h)
{
    using juce::jmax;
    using juce::jmin;

    // The area inside a margin of 2 on every side.
    const float c = jmax (0.0f, h - 4.0f);
    // Neither side goes below zero, so a view 3 units high gets parts of height 0 instead of
    // negative ones.
    const float d = jmax (0.0f, w - 4.0f);

    ViewLayout L;

    // For a view of 200 x 60, c is 56 and d 196: the dial is 56 wide, the texts and bar start at x
    // 62 and are 136 wide. The bar is 4.48 high at y 53.52, and the two texts share the 51.52
    // above it.
    if (w >= 1.5f * h)
    {
        const float k = jmin (jmin (0.4f * d, c), d);
        L.knob = { 2.0f, 2.0f, k, c };

        const float barH = jmin (jmax (0.08f * c, 2.0f), c);
        // The gap shrinks before the width of the right-hand part can turn negative.
        const float gap = jmin (d - k, 4.0f);
        const float x0 = 2.0f + k + gap;
        const float rw = d - k - gap;
        L.bar = { x0, 2.0f + c - barH, rw, barH };

        const float c2 = c - barH;
        const float e = jmin (c2, 0.5f * c2);
        L.value = { x0, 2.0f, rw, e };
        L.readout = { x0, 2.0f + e, rw, c2 - e };
        L.justification = juce::Justification::centredLeft;
    }
    else
    {
        // For a view of 60 x 100, c is 96 and d 56: the dial is 56 square and 40 units remain
        // below it. The bar takes 3.2 of them, at y 94.8, and each text gets 18.4.
        const float g = jmin (0.6f * c, d);
        const float f = jmin (c, g);
        // A dial narrower than the view is centred: at 80 x 60 it is 33.6 wide and starts at x
        // 23.2.
        L.knob = { 2.0f + (d - g) * 0.5f, 2.0f + (f - g) * 0.5f, g, g };

        const float c1 = c - f;
        const float barH = jmin (jmax (0.08f * c1, 2.0f), c1);
        const float top = f + 2.0f;
        L.bar = { 2.0f, top + c1 - barH, d, barH };

        const float c2 = c1 - barH;
        const float e = jmin (c2, 0.5f * c2);
        L.value = { 2.0f, top, d, e };
        L.readout = { 2.0f, top + e, d, c2 - e };
        L.justification = juce::Justification::centred;
    }

    return L;
}

float KavroEmbed::Impl::valueFontHeight (const ViewLayout& layout)
{
    // A value area 12.5 units high gives a font of 10; from 18.75 upwards it stays at 15.
    return juce::jlimit (8.0f, 15.0f, 0.8f * layout.value.getHeight());
}

float KavroEmbed::Impl::readoutFontHeight (const ViewLayout& layout)
{
    return juce::jlimit (7.0f, 12.0f, 0.75f * layout.readout.getHeight());
}

//==============================================================================
int KavroEmbed::Impl::paintView (reaper::EmbedBitmap* bitmap, const void* drawInfo)
{
    // A refused request returns before takePeaks, so the peaks gathered so far wait for the next
    // paint.
    if (bitmap == nullptr || drawInfo == nullptr || ! isDrawable (*bitmap))
        return 0;

    const reaper::DrawInfo info (drawInfo);
    // Must come before the key and the drawing, which both use shownLevelDb. It also runs when
    // nothing is redrawn afterwards, so the bar's fall keeps up with the clock.
    takePeaks();

    // No editor may have been opened in this process yet.
    if (ui::tema::generation() == 0)
        ui::tema::restoreChosenTheme (UserSettings::instance());

    // What the picture shows, read once for the key and the drawing alike.
    const Picture picture { bitmap->getWidth(), bitmap->getHeight(), scaleOf (info), processor.trimParam.get(), processor.maxPeak.load() };
    const auto key = pictureKey (picture);

    // The first picture is drawn whatever the flag says, because lastKey starts empty and a key
    // never is.
    if ((info.flags() & 1) != 0 && key == lastKey)
        return 0;

    // Stored only once the picture is certain to be drawn, so the key matches what the host's
    // bitmap was last given.
    lastKey = key;
    copyRows (drawPicture (picture), *bitmap);
    return 1;
}

bool KavroEmbed::Impl::isDrawable (reaper::EmbedBitmap& bitmap)
{
    // The host's bitmap is outside input: refuse anything that would make the copy write
    // outside it (no pixels, rows shorter than the picture) or allocate absurd amounts.
    const int W = bitmap.getWidth(), H = bitmap.getHeight();
    // The size limits work out at 1600 x 800 pixels, or 5,120,000 bytes at four bytes each.
    return W >= 1 && H >= 1 && bitmap.getPixels() != nullptr && bitmap.getRowSpan() >= W && W <= maxBitmapWidth
           && H <= maxBitmapHeight;
}

void KavroEmbed::Impl::takePeaks()
{
    const double now = clock();
    // Needs the time of the previous request, so lastPaintTime may only be overwritten afterwards.
    const double dt = MeterModel::secondsBetween (lastPaintTime, now);
    lastPaintTime = now;

    // The peaks since this view's previous paint request; the editor has its own pair.
    const float peak1 = processor.embedPeak[1].exchange (0.0f);
    // The exchange reads and clears in one step; with a separate read and store, a peak arriving
    // between the two would be lost.
    const float peak0 = processor.embedPeak[0].exchange (0.0f);
    // There is a single bar, so it follows the louder of the two.
    const float peak = juce::jmax (peak1, peak0);
    // The level shown last goes in and the new one replaces it, so the fall carries on from one
    // request to the next.
    shownLevelDb = MeterModel::fall (shownLevelDb, MeterModel::toDb (peak), MeterModel::fallOver (dt));
}

// The bar level counts in half-decibel steps: −12.3 and −12.6 dB both give −25, so a change that
// small causes no redraw by itself. Levels under the scale count as its bottom. The theme
// generation is included so that a new palette is drawn even when no value has moved. Anything
// added to drawPicture that can change needs a place here too.
juce::String KavroEmbed::Impl::pictureKey (const Picture& p) const
{
    // Everything the picture shows; the same key draws the same picture.
    return juce::String (p.trim, 2) + "|" + formatPeakDb (p.maxPeak) + "|"
           + juce::String (juce::roundToInt (juce::jmax (shownLevelDb, MeterModel::bottomDb) * 2.0f)) + "|"
           + juce::String (p.width) + "x" + juce::String (p.height) + "|" + juce::String (p.scale) + "|"
           + juce::String (ui::tema::generation());
}

juce::Image KavroEmbed::Impl::drawPicture (const Picture& p) const
{
    const int W = p.width, H = p.height;
    const float s = p.scale, trim = p.trim, maxLin = p.maxPeak;
    // The software type keeps the pixels in ordinary memory, four bytes each, which is the form
    // copyRows reads.
    juce::Image image (juce::Image::ARGB, W, H, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // From here on everything is drawn in view units: 400 pixels at scale 2 are 200 units.
    g.addTransform (juce::AffineTransform::scale (s));

    const float w = static_cast<float> (W) / s;
    const float h = static_cast<float> (H) / s;
    // handleMouse calls the same function, which keeps the areas that react to the mouse on the
    // parts drawn here.
    const auto L = layoutView (w, h);

    g.setColour (ui::tema::colour (ColourRole::fondo));
    // Covers the whole picture before anything else, so the parts can leave gaps between them.
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));

    const auto& knob = L.knob;
    // The dial sits one unit inside its area; the lower limit of 0 covers areas less than 2 units
    // wide or high.
    drawDial (g,
              { knob.getX() + 1.0f, knob.getY() + 1.0f, juce::jmax (0.0f, knob.getWidth() - 2.0f), juce::jmax (0.0f, knob.getHeight() - 2.0f) },
              processor.trimParam.convertTo0to1 (trim),
              ui::tema::colour (ColourRole::destacado),
              0.5f,
              1.0f,
              false);

    g.setColour (ui::tema::colour (ColourRole::texto));
    g.setFont (monoFont (valueFontHeight (L)));
    // One line only, squeezed to no less than 60 % of its normal width before it is cut short.
    g.drawFittedText (formatTrimDb (trim), rounded (L.value), L.justification, 1, 0.6f);

    // The colour follows the held maximum, not the bar, so it stays on alert after the bar has
    // fallen, until the maximum is reset.
    g.setColour (MeterModel::isOverload (maxLin) ? ui::tema::alerta : ui::tema::colour (ColourRole::rotulos));
    g.setFont (monoFont (readoutFontHeight (L)));
    g.drawFittedText ("TP " + formatPeakDb (maxLin), rounded (L.readout), L.justification, 1, 0.6f);

    g.setColour (ui::tema::colour (ColourRole::placa));
    g.fillRect (L.bar);

    // At or under the scale's bottom only the plate shows.
    if (shownLevelDb > MeterModel::bottomDb)
    {
        constexpr auto top = MeterModel::topDb, bottom = MeterModel::bottomDb;
        // A level midway between bottom and top gives 0.5, which fills 68 units of a bar 136 wide;
        // clamping keeps the fill inside the plate.
        const float fraction = (MeterModel::clampToScale (shownLevelDb) - bottom) / (top - bottom);
        g.setColour (MeterModel::isOverloadDb (shownLevelDb) ? ui::tema::alerta : ui::tema::colour (ColourRole::acento));
        g.fillRect (juce::Rectangle<float> (L.bar.getX(), L.bar.getY(), juce::jmax (0.0f, L.bar.getWidth() * fraction), L.bar.getHeight()));
    }

    return image;
}

// Relies on isDrawable having accepted the bitmap and on the image having the bitmap's width and
// height.
void KavroEmbed::Impl::copyRows (const juce::Image& image, reaper::EmbedBitmap& bitmap)
{
    // Row by row into the host's bitmap; the pixels go unchanged (premultiplied ARGB, all
    // opaque). Offsets in 64 bits: row × span × 4 can pass 2^31 for large spans.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const int H = image.getHeight();
    auto* const pixels = static_cast<unsigned char*> (bitmap.getPixels());
    const auto rowBytes = static_cast<std::size_t> (image.getWidth()) * 4;
    // The span can exceed the width: with 300 pixels in a span of 320, each row copies 1200 bytes,
    // the rows start 1280 apart and the 80 bytes between them stay untouched.
    const auto spanBytes = static_cast<std::size_t> (bitmap.getRowSpan()) * 4;

    for (int r = 0; r < H; ++r)
    {
        // In a bottom-up bitmap of 100 rows, the picture's row 0 goes to row 99 and its row 99 to
        // row 0.
        const int row = bitmap.isBottomUp() ? H - 1 - r : r;
        std::memcpy (pixels + static_cast<std::size_t> (row) * spanBytes, data.getLinePointer (r), rowBytes);
    }
}

//==============================================================================
std::intptr_t KavroEmbed::Impl::handleMouse (int message, const void* drawInfo)
{
    if (drawInfo == nullptr)
        return 0;

    const reaper::DrawInfo info (drawInfo);
    const float s = scaleOf (info);
    // Mouse messages bring no bitmap, so the view's size comes from the record. At scale 2, a
    // mouse x of 100 pixels is 50 units.
    const auto L = layoutView (static_cast<float> (info.width()) / s, static_cast<float> (info.height()) / s);
    const juce::Point<float> pos (static_cast<float> (info.mouseX()) / s, static_cast<float> (info.mouseY()) / s);

    // The keys held now, not when the host queued the message.
    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();

    switch (message)
    {
        case reaper::messages::leftButtonDown:
            return pressAt (L, pos, mods.isAltDown());
        case reaper::messages::mouseMove:
            return dragTo (pos, mods.isShiftDown());
        case reaper::messages::leftButtonUp:
            return release();
        case reaper::messages::leftDoubleClick:
            // The reset is a complete gesture and starts no drag, so it needs no button-up to
            // finish it.
            return L.knob.contains (pos) ? resetTrim() : 0;
        case reaper::messages::mouseWheel:
            // The wheel works over the whole view, not just over the dial.
            return turnWheel (info.wheelAmount(), mods.isShiftDown());
        default:
            return 0;
    }
}

std::intptr_t KavroEmbed::Impl::pressAt (const ViewLayout& L, juce::Point<float> pos, bool alt)
{
    if (L.knob.contains (pos))
    {
        // Tested before the drag begins, so that resetTrim's own gesture is not nested inside an
        // open one.
        if (alt)
            return resetTrim();

        // The gesture stays open until the button comes up.
        processor.trimParam.beginChangeGesture();
        dragging = true;
        // Holds the position of the latest step, not of the press, because dragTo adds up the
        // movement step by step.
        dragLastY = pos.y;
        dragValueDb = processor.trimParam.get();
        return reaper::mouseHandled;
    }

    // The trim value's text is not among these areas, so a press on it returns 0.
    if (L.readout.contains (pos) || L.bar.contains (pos))
    {
        processor.maxPeak.exchange (0.0f);
        return reaper::mouseHandled;
    }

    return 0;
}

std::intptr_t KavroEmbed::Impl::dragTo (juce::Point<float> pos, bool shift)
{
    if (! dragging)
        return 0;

    // 200 units cover the whole range; Shift is ten times finer. The running value is
    // not snapped, so fine movements add up.
    constexpr float range = Parameters::trim.maximum - Parameters::trim.minimum;
    // Y grows downwards, so moving up raises the trim: 10 units up add 5 % of the range, or 0.5 %
    // with Shift. As each step counts from the last, pressing Shift during a drag causes no jump.
    const float v = juce::jlimit (Parameters::trim.minimum, Parameters::trim.maximum, dragValueDb + (dragLastY - pos.y) * range / ((shift ? 10.0f : 1.0f) * 200.0f));
    // The limited value is kept, so after overshooting an end the trim responds as soon as the
    // mouse turns back.
    dragValueDb = v;
    dragLastY = pos.y;
    setTrimDb (v);
    return reaper::mouseHandled;
}

std::intptr_t KavroEmbed::Impl::release()
{
    // A button-up also follows presses that opened no gesture, such as one on the readout; ending
    // a gesture there would leave begin and end unpaired.
    if (! dragging)
        return 0;

    dragging = false;
    processor.trimParam.endChangeGesture();
    return reaper::mouseHandled;
}

std::intptr_t KavroEmbed::Impl::resetTrim()
{
    // Begin and end enclose the change so that the host takes it as one complete edit.
    processor.trimParam.beginChangeGesture();
    setTrimDb (0.0f);
    processor.trimParam.endChangeGesture();
    return reaper::mouseHandled;
}

std::intptr_t KavroEmbed::Impl::turnWheel (int amount, bool shift)
{
    const float notches = static_cast<float> (amount) / 120.0f;
    auto* const trim = &processor.trimParam;
    trim->beginChangeGesture();
    // An amount of 60 is half a notch and adds 0.25 dB; −240 takes off 1 dB, or 0.2 dB with Shift.
    setTrimDb (trim->get() + notches * (shift ? 0.1f : 0.5f));
    trim->endChangeGesture();
    return reaper::mouseHandled;
}

// Opens no gesture itself: resetTrim and turnWheel wrap it in their own, and dragTo runs inside
// the one pressAt opened.
void KavroEmbed::Impl::setTrimDb (float dB)
{
    auto* const trim = &processor.trimParam;
    trim->setValueNotifyingHost (trim->convertTo0to1 (juce::jlimit (Parameters::trim.minimum, Parameters::trim.maximum, dB)));
}

//==============================================================================
Steinberg::tresult PLUGIN_API KavroEmbed::Impl::Ui::queryInterface (const Steinberg::TUID queriedIid, void** obj)
{
    // The out pointer comes from the host; without one there is nowhere to answer.
    if (obj == nullptr)
        return reaper::noInterface;

    if (reaper::isEmbedInterfaceId (queriedIid))
    {
        // By the component-model rule, a pointer handed out carries a reference that the caller
        // later releases.
        addRef();
        *obj = static_cast<reaper::IReaperUIEmbedInterface*> (this);
        return Steinberg::kResultOk;
    }

    *obj = nullptr;
    return reaper::noInterface;
}

Steinberg::uint32 PLUGIN_API KavroEmbed::Impl::Ui::addRef()
{
    // The count starts at 1, so the first call returns 2.
    return static_cast<Steinberg::uint32> (++refCount);
}

Steinberg::uint32 PLUGIN_API KavroEmbed::Impl::Ui::release()
{
    // Never frees: the object is part of the Impl and lives as long as the processor.
    return static_cast<Steinberg::uint32> (--refCount);
}

std::intptr_t PLUGIN_API KavroEmbed::Impl::Ui::embedMessage (int message, std::intptr_t p2, std::intptr_t p3)
{
    // Ui reaches the view through its owner, whose impl must therefore be set before the first
    // message arrives.
    auto& view = *owner->impl;
    // Can be null; paintView and handleMouse both test for that before reading.
    const auto* const record = reinterpret_cast<const void*> (p3);

    switch (message)
    {
        case reaper::messages::query:
            return 1;

        case reaper::messages::paint:
            return view.paintView (reinterpret_cast<reaper::EmbedBitmap*> (p2), record);

        case reaper::messages::getMinMaxInfo:
        {
            if (p3 == 0)
                return 0;

            auto* const hints = reinterpret_cast<reaper::EmbedMinMaxInfo*> (p3);
            hints->ptReserved = { 0x30000, 0x8000 }; // 3.0 and 0.5 in 16.16 fixed point
            hints->ptMinTrackSize = { 40, 20 };
            // These limits, multiplied by maxDisplayScale, are also the largest bitmap that
            // isDrawable accepts, so the two change together.
            hints->ptMaxTrackSize = { KavroEmbed::Impl::maxViewWidth, KavroEmbed::Impl::maxViewHeight };
            return 1;
        }

        case reaper::messages::mouseMove:
        case reaper::messages::leftButtonDown:
        case reaper::messages::leftButtonUp:
        case reaper::messages::leftDoubleClick:
        case reaper::messages::mouseWheel:
            return view.handleMouse (message, record);

        default:
            return 0;
    }
}
