// SPDX-License-Identifier: AGPL-3.0-or-later
// A session by keyboard alone with the built Standalone application: real key events from the
// X server (XTest) go to its windows, which this test gives the keyboard focus as a window
// manager would. The mouse is never used (the pointer waits in a corner of the screen, away
// from every window). What the keys did is read back from the state the application saves when
// it quits, and from screenshots of the focus ring, the About box and the theme menu, saved as
// standalone_keys_*.png. Skipped unless KAVRO_TEST_ON_SCREEN is set (ctest's editor.on_screen).
#include "plugin/ParameterLayout.h"
#include "plugin/StateBlob.h"
#include "plugin/Texts.h"
#include "support/StandaloneApp.h"
#include "support/XScreen.h"

#include <optional>

using namespace edtest;

namespace
{
/** The plug-in's state as the Standalone saved it when it quit. */
std::unique_ptr<juce::XmlElement> savedPluginState()
{
    juce::PropertiesFile settings (StandaloneApp::settingsOptions());

    juce::MemoryBlock blob;

    if (! blob.fromBase64Encoding (settings.getValue ("filterState")) || blob.isEmpty())
        return {};

    return StateBlob::parse (blob.getData(), (int) blob.getSize());
}

/** The value a saved parameter state holds. */
std::optional<float> savedValue (const juce::XmlElement& state, const ParameterDefinition& definition)
{
    for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == definition.id && param->hasAttribute ("value"))
            return (float) param->getDoubleAttribute ("value");

    return std::nullopt;
}

/** What a run of knob keys gives: each key moves the value by its step, and the parameter
    keeps the nearest legal value of its range. */
float afterKeys (const ParameterDefinition& definition, float start, std::initializer_list<double> steps)
{
    const juce::NormalisableRange<float> range (definition.minimum, definition.maximum, definition.step, definition.skew);
    auto value = start;

    for (const auto step : steps)
        value = range.snapToLegalValue ((float) (value + step));

    return value;
}

class StandaloneKeyboardOnScreen : public EditorScreenTest
{
protected:
    /** A control of the editor, where it lies on the canvas (the editor's first size). */
    struct Control
    {
        juce::String name;
        juce::Rectangle<int> bounds;
    };

    enum Index
    {
        about,
        language,
        tips,
        trim,
        balance,
        polarityL,
        polarityR,
        mono,
        meter
    };

    /** The controls in the order Tab visits them, read from an editor of this process. */
    std::vector<Control> controls;

    StandaloneApp app;
    juce::Rectangle<int> editorArea;
    juce::Image lastShot;

    /** The window before the first key: no ring. */
    juce::Image unringed;
    int shots = 0;

    /** Pixels near the accent colour in the band round a control where its focus ring lies. */
    int accentAround (const juce::Image& shot, const Control& control) const
    {
        const auto band = control.bounds.expanded (5) + editorArea.getPosition();
        const auto inner = control.bounds.reduced (5) + editorArea.getPosition();
        const auto accent = role (ColourRole::acento);
        int n = 0;

        for (int y = band.getY(); y < band.getBottom(); ++y)
            for (int x = band.getX(); x < band.getRight(); ++x)
                if (! inner.contains (x, y) && shot.getBounds().contains (x, y) && channelDistance (shot.getPixelAt (x, y), accent) <= 60)
                    ++n;

        return n;
    }

    /** The control round which a focus ring appeared from one screenshot to the next; -1 if none. */
    int ringMovedTo (const juce::Image& before, const juce::Image& after) const
    {
        int best = -1, bestGain = 0;

        for (size_t i = 0; i < controls.size(); ++i)
            if (const auto gain = accentAround (after, controls[i]) - accentAround (before, controls[i]); gain > bestGain)
                best = (int) i, bestGain = gain;

        return bestGain >= 30 ? best : -1;
    }

    /** Presses a key and waits until the focus ring has moved to the given control. */
    ::testing::AssertionResult keyMovesRingTo (const juce::String& key, bool shift, int control)
    {
        const auto before = lastShot;

        if (! xscreen::pressKey (key, shift))
            return ::testing::AssertionFailure() << "no key " << key;

        int seen = -1;

        if (pumpUntil (5000, [&]
                       { lastShot = app.capture(); return (seen = ringMovedTo (before, lastShot)) == control; }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << (shift ? "Shift+" : "") << key << ": the ring went to "
                                             << (seen < 0 ? juce::String ("no control") : controls[(size_t) seen].name)
                                             << ", not to " << controls[(size_t) control].name;
    }

    /** Presses a key and waits until the pixels of a control change. */
    ::testing::AssertionResult keyChanges (const juce::String& key, bool shift, juce::Rectangle<int> canvasArea)
    {
        const auto before = lastShot;
        const auto area = canvasArea + editorArea.getPosition();

        if (! xscreen::pressKey (key, shift))
            return ::testing::AssertionFailure() << "no key " << key;

        const auto was = before.getClippedImage (area);
        const auto changed = [&]
        {
            lastShot = app.capture();
            return ! sameImage (lastShot.getClippedImage (area), was);
        };

        if (pumpUntil (5000, changed))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << key << " changed nothing in " << canvasArea.toString();
    }

    /** Whether the editor's top band (title zone, language and tips) looks as it did before
        the first key: repainted after a window over it has gone, and without a ring. Keeps the
        screenshot in lastShot. */
    bool topBandAsAtFirst()
    {
        lastShot = app.capture();
        const auto band = juce::Rectangle<int> (KavroEditor::canvasWidth, controls[about].bounds.getBottom()) + editorArea.getPosition();
        return sameImage (lastShot.getClippedImage (band), unringed.getClippedImage (band));
    }

    /** Waits until a new window has painted: the screen where it lies no longer shows what a
        screenshot of a larger area (before) showed there. */
    static ::testing::AssertionResult painted (unsigned long window, const juce::Image& before, juce::Rectangle<int> beforeArea)
    {
        const auto area = xscreen::screenBounds (window);

        if (! beforeArea.contains (area))
            return ::testing::AssertionFailure() << "the window at " << area.toString() << " is not within " << beforeArea.toString();

        const auto was = before.getClippedImage (area - beforeArea.getPosition());

        if (pumpUntil (5000, [&]
                       { return ! sameImage (xscreen::captureScreen (area), was); }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the window at " << area.toString() << " did not paint";
    }

    static bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    void shoot (const juce::String& name, const juce::Image& image)
    {
        savePng (image, "standalone_keys_" + juce::String (++shots).paddedLeft ('0', 2) + "_" + name);
    }
};

TEST_F (StandaloneKeyboardOnScreen, KeysAloneChangeEverySettingAndTheQuitSavesThem)
{
    // What the application will show: English (remembered in the user's settings, which it
    // reads), the editor's controls where they lie on the canvas and the knobs' key steps.
    open (2, true);
    auto& a = *access;

    for (auto* c : { (juce::Component*) &a.aboutZone(), (juce::Component*) &a.langButton(), (juce::Component*) &a.tipsButton(), (juce::Component*) &a.trimKnob(), (juce::Component*) &a.balanceKnob(), (juce::Component*) &a.invLButton(), (juce::Component*) &a.invRButton(), (juce::Component*) &a.monoButton(), (juce::Component*) &a.meter() })
        controls.push_back ({ c->getTitle(), c->getBounds() });

    const auto trimStep = a.trimKnob().keyStep, trimPage = a.trimKnob().pageStep;
    const auto balanceStep = a.balanceKnob().keyStep, balancePage = a.balanceKnob().pageStep;
    const auto trimValueArea = a.trimValueArea();
    const auto balanceValueArea = a.balanceValueArea();
    const auto aboutTitle = FixedText::aboutTitle();
    access.reset();
    editor.reset();

    // The pointer waits in a corner of the screen, away from the application's windows.
    xscreen::movePointerTo ({ 1270, 1010 });

    ASSERT_TRUE (app.start());
    editorArea = app.editorArea();

    // The window manager's part: the window gets the keyboard focus.
    xscreen::giveFocus (app.window);
    ASSERT_TRUE (pumpUntil (5000, [&]
                            { return xscreen::focusedWindow() == app.window; }));
    lastShot = app.capture();
    shoot ("focused", lastShot);
    unringed = lastShot;

    // Tab enters the controls at the first and runs through all of them in order, round to the
    // first again: the application's own buttons above the editor never take it.
    for (int i = 0; i <= meter + 1; ++i)
        ASSERT_TRUE (keyMovesRingTo ("Tab", false, i % (meter + 1))) << "Tab number " << i + 1;

    shoot ("ring_on_title", lastShot);
    ASSERT_TRUE (keyMovesRingTo ("Tab", true, meter));
    shoot ("ring_on_meter", lastShot);

    // Space resets the meter's maximum. (Without a sound card nothing was measured, so the
    // column looks the same before and after; the ring moving on from here shows the key was
    // taken, and nothing else changes.)
    ASSERT_TRUE (xscreen::pressKey ("space"));

    // TRIM: a typed value, then the arrows, Page Up and Shift's fine step.
    for (const int control : { about, language, tips, trim })
        ASSERT_TRUE (keyMovesRingTo ("Tab", false, control));

    ASSERT_TRUE (keyChanges ("Return", false, trimValueArea));
    shoot ("typed_entry_open", lastShot);
    ASSERT_TRUE (xscreen::typeText ("-7,25"));
    constexpr float typedTrim = -7.25f;
    ASSERT_TRUE (keyChanges ("Return", false, trimValueArea));
    shoot ("typed_entry_applied", lastShot);

    // The closed field hands the focus back to TRIM.
    ASSERT_TRUE (pumpUntil (5000, [&]
                            { lastShot = app.capture(); return ringMovedTo (unringed, lastShot) == trim; }));

    for (const auto& [key, shift] : std::initializer_list<std::pair<const char*, bool>> {
             { "Up", false }, { "Up", false }, { "Up", false }, { "Page_Up", false }, { "Down", true }, { "Down", true } })
        ASSERT_TRUE (keyChanges (key, shift, trimValueArea)) << (shift ? "Shift+" : "") << key;

    shoot ("trim_set", lastShot);

    // BALANCE: End, Page Down, the arrows and Shift's fine step.
    ASSERT_TRUE (keyMovesRingTo ("Tab", false, balance));

    for (const auto& [key, shift] : std::initializer_list<std::pair<const char*, bool>> {
             { "End", false }, { "Page_Down", false }, { "Left", false }, { "Left", false }, { "Left", true } })
        ASSERT_TRUE (keyChanges (key, shift, balanceValueArea)) << (shift ? "Shift+" : "") << key;

    shoot ("balance_set", lastShot);

    // The three switches, by Space and by Return.
    for (const auto& [control, key] : std::initializer_list<std::pair<int, const char*>> { { polarityL, "space" }, { polarityR, "Return" }, { mono, "space" } })
    {
        ASSERT_TRUE (keyMovesRingTo ("Tab", false, control));
        ASSERT_TRUE (keyChanges (key, false, controls[(size_t) control].bounds)) << controls[(size_t) control].name;
    }

    shoot ("switches_on", lastShot);

    // The About box from the title zone, closed by Escape.
    ASSERT_TRUE (keyMovesRingTo ("Tab", false, meter));
    ASSERT_TRUE (keyMovesRingTo ("Tab", false, about));
    ASSERT_TRUE (xscreen::pressKey ("space"));
    auto box = xscreen::findWindow (aboutTitle, 5000, {});
    ASSERT_NE (box, 0u) << "no About box";
    xscreen::giveFocus (box); // a window manager focuses a new window
    ASSERT_TRUE (painted (box, lastShot, xscreen::screenBounds (app.window)));
    shoot ("about_box", app.capture());

    ASSERT_TRUE (xscreen::pressKey ("Escape"));
    ASSERT_TRUE (pumpUntil (5000, [&]
                            { return ! xscreen::isShowing (box); }))
        << "Escape left the About box open";
    xscreen::giveFocus (app.window); // and the main window again once it is gone
    ASSERT_TRUE (pumpUntil (5000, [&]
                            { return xscreen::focusedWindow() == app.window; }));

    // The framework gives the focus back to the window itself (the last one it knew was in the
    // box): the top band is painted again as at first, without a ring. Tab enters at the title
    // zone again.
    ASSERT_TRUE (pumpUntil (5000, [&]
                            { return topBandAsAtFirst(); }))
        << "the top band did not come back without a ring";
    shoot ("about_box_closed", lastShot);
    ASSERT_TRUE (keyMovesRingTo ("Tab", false, about));

    // Again, and from the box the theme menu: Tab to "Themes", which Return presses (the
    // framework's buttons take no Space; on "Close" Return would close the box instead).
    ASSERT_TRUE (xscreen::pressKey ("space"));
    box = xscreen::findWindow (aboutTitle, 5000, {});
    ASSERT_NE (box, 0u) << "no About box the second time";
    xscreen::giveFocus (box);
    ASSERT_TRUE (pumpUntil (5000, [&]
                            { return xscreen::focusedWindow() == box; }));
    const auto screen = xscreen::screenBounds (app.window).getUnion (xscreen::screenBounds (box));
    ASSERT_TRUE (painted (box, lastShot, xscreen::screenBounds (app.window)));
    const auto beforeMenu = xscreen::captureScreen (screen);
    ASSERT_TRUE (xscreen::pressKey ("Tab"));
    ASSERT_TRUE (xscreen::pressKey ("Return"));
    ASSERT_TRUE (pumpUntil (5000, [&]
                            { return ! xscreen::isShowing (box); }))
        << "Return left the About box open";

    // The window manager focuses the main window once the box has gone; keys reach the menu
    // through it. (The framework names its menu windows "menu".)
    const auto menu = xscreen::findWindow ("menu", 5000, {});
    ASSERT_NE (menu, 0u) << "no theme menu";
    xscreen::giveFocus (app.window);
    ASSERT_TRUE (painted (menu, beforeMenu, screen));
    shoot ("theme_menu", xscreen::captureScreen (screen));

    // Escape closes the menu. Back on the main window, Tab enters at the title zone again.
    ASSERT_TRUE (xscreen::pressKey ("Escape"));
    ASSERT_TRUE (pumpUntil (5000, [&]
                            { return ! xscreen::isShowing (menu); }))
        << "Escape left the theme menu open";
    xscreen::giveFocus (app.window);
    ASSERT_TRUE (pumpUntil (5000, [&]
                            { return xscreen::focusedWindow() == app.window; }));
    ASSERT_TRUE (pumpUntil (5000, [&]
                            { return topBandAsAtFirst(); }))
        << "the top band did not come back without a ring";
    ASSERT_TRUE (keyMovesRingTo ("Tab", false, about));
    shoot ("end", lastShot);

    // Closed as a window manager closes it, the application saves its state.
    ASSERT_TRUE (app.quit());
    EXPECT_FALSE (app.output.contains ("Leaked objects")) << app.output;
    EXPECT_FALSE (app.output.contains ("JUCE Assertion")) << app.output;

    const auto state = savedPluginState();
    ASSERT_NE (state, nullptr) << "no plug-in state saved";

    const auto& trimParam = Parameters::trim;
    const auto& balanceParam = Parameters::balance;
    EXPECT_EQ (savedValue (*state, trimParam),
               afterKeys (trimParam, typedTrim, { trimStep, trimStep, trimStep, trimPage, -trimParam.step, -trimParam.step }));
    EXPECT_EQ (savedValue (*state, balanceParam),
               afterKeys (balanceParam, balanceParam.maximum, { -balancePage, -balanceStep, -balanceStep, -balanceParam.step }));

    for (const auto* toggle : { &Parameters::invL, &Parameters::invR, &Parameters::mono })
        EXPECT_EQ (savedValue (*state, *toggle), toggle->maximum) << toggle->id;
}
} // namespace
