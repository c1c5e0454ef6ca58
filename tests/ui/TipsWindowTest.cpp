// SPDX-License-Identifier: AGPL-3.0-or-later
// The tips window's filter in front of the framework's tooltip lookup.
//
// Without a display the framework finds no tip at all (its lookup requires the process to be
// in the foreground), so the Tips tests check the filter against the framework's own answer;
// the TipsOnScreen tests run under a virtual X server (ctest's ui.on_screen entry runs them through
// xvfb-run) with a focused window, real mouse moves and the framework's timer, and see tips
// appear and go.
#include "support/UiTestSupport.h"

#include "ui/TipsWindow.h"
#include "ui/TurquesaLookAndFeel.h"

using namespace uitest;

namespace
{
/** A component with a tooltip, as the editor's controls are. */
struct Tipped : juce::Component
    , juce::SettableTooltipClient
{
    explicit Tipped (const juce::String& tip, const juce::String& id = {}, const juce::String& name = {})
        : juce::Component (name)
    {
        setTooltip (tip);
        setComponentID (id);
    }
};

/** The framework's own answer, from a plain tooltip window. */
juce::String frameworkTipFor (juce::Component& c)
{
    juce::TooltipWindow reference;
    return reference.getTipFor (c);
}

} // namespace

//==============================================================================

class Tips : public FreshUser
{
protected:
    juce::Component editor;
};

TEST_F (Tips, WindowIsAnInvisibleChildOfItsParent)
{
    ui::TipsWindow tips (&editor, []
                         { return true; });
    EXPECT_EQ (tips.getParentComponent(), &editor);
    EXPECT_FALSE (tips.isVisible());
    EXPECT_FALSE (tips.isOnDesktop());
    EXPECT_STREQ (ui::TipsWindow::tipsButtonId, "turquesa.tips");
    EXPECT_EQ (ui::TipsWindow::delayMs, 600);
}

TEST_F (Tips, FilterOnGivesTheFrameworksAnswer)
{
    ui::TipsWindow tips (&editor, []
                         { return true; });
    Tipped knob ("Trim"), button ("Tips", "turquesa.tips");
    juce::Component noClient;

    for (juce::Component* c : { (juce::Component*) &knob, (juce::Component*) &button, &noClient })
        EXPECT_EQ (tips.getTipFor (*c), frameworkTipFor (*c));
}

TEST_F (Tips, FilterOffHidesEveryTipButTheTipsButtons)
{
    bool on = false;
    int asked = 0;
    ui::TipsWindow tips (&editor, [&]
                         { ++asked; return on; });

    Tipped knob ("Trim");
    Tipped tipsButton ("Tips on / off", "turquesa.tips");
    Tipped namedLikeIt ("Named", "other", "turquesa.tips"); // the name does not count
    Tipped wrongCase ("Case", "Turquesa.Tips"); // the ID is compared with its case
    Tipped longer ("Longer", "turquesa.tips2");

    EXPECT_EQ (tips.getTipFor (knob), "");
    EXPECT_EQ (tips.getTipFor (namedLikeIt), "");
    EXPECT_EQ (tips.getTipFor (wrongCase), "");
    EXPECT_EQ (tips.getTipFor (longer), "");
    EXPECT_EQ (tips.getTipFor (tipsButton), frameworkTipFor (tipsButton));
    EXPECT_EQ (asked, 5); // asked on every lookup

    on = true;
    EXPECT_EQ (tips.getTipFor (knob), frameworkTipFor (knob));
    EXPECT_EQ (tips.getTipFor (wrongCase), frameworkTipFor (wrongCase));
}

TEST_F (Tips, EditorsFilterFollowsTheTipsSettingInEveryWindowAtOnce)
{
    auto& settings = UserSettings::instance();
    auto filter = [&settings]
    { return settings.tipsEnabled(); };
    juce::Component otherEditor;
    ui::TipsWindow a (&editor, filter), b (&otherEditor, filter);

    int lookups = 0;
    ui::TipsWindow counting (&editor, [&]
                             { ++lookups; return settings.tipsEnabled(); });
    Tipped knob ("Trim");

    ASSERT_TRUE (settings.tipsEnabled());
    EXPECT_EQ (a.getTipFor (knob), frameworkTipFor (knob));

    // Switched off through one editor's button: both windows filter at once.
    settings.setTipsEnabled (false);
    EXPECT_EQ (a.getTipFor (knob), "");
    EXPECT_EQ (b.getTipFor (knob), "");
    EXPECT_EQ (counting.getTipFor (knob), "");
    EXPECT_EQ (lookups, 1);

    settings.setTipsEnabled (true);
    EXPECT_EQ (b.getTipFor (knob), frameworkTipFor (knob));
}

//==============================================================================
// On screen, under a virtual X server.

class TipsOnScreen : public OnScreen
{
protected:
    void SetUp() override
    {
        OnScreen::SetUp();

        if (! onScreen)
            return;

        window.setLookAndFeel (&lf);
        knob.setBounds (20, 20, 80, 80);
        tipsButton.setBounds (200, 20, 80, 30);
        window.addAndMakeVisible (knob);
        window.addAndMakeVisible (tipsButton);
        tips = std::make_unique<ui::TipsWindow> (&window, []
                                                 { return UserSettings::instance().tipsEnabled(); });
    }

    void TearDown() override
    {
        tips.reset();
        window.setLookAndFeel (nullptr);
        OnScreen::TearDown();
    }

    /** Moves the pointer onto the component's centre and waits until the framework has seen it
        there. The move is repeated a pixel apart while waiting: on a busy machine the window
        may not be mapped yet when the first move happens, and then no event reaches it. */
    bool moveMouseTo (juce::Component& c)
    {
        const auto target = c.getScreenBounds().getCentre();
        const auto source = juce::Desktop::getInstance().getMainMouseSource();

        for (int attempt = 0; attempt < 60; ++attempt)
        {
            movePointerTo (target + juce::Point<int> (attempt % 2, 0));

            if (pumpUntil (50, [&]
                           { return source.getComponentUnderMouse() == &c; }))
                return true;
        }

        return false;
    }

    bool tipShows (int withinMs)
    {
        return pumpUntil (withinMs, [this]
                          { return tips->isVisible(); });
    }
    bool tipHides (int withinMs)
    {
        return pumpUntil (withinMs, [this]
                          { return ! tips->isVisible(); });
    }

    ui::TurquesaLookAndFeel lf;
    Tipped knob { "Drag to change the trim" };
    Tipped tipsButton { "Tips on / off", "turquesa.tips" };
    std::unique_ptr<ui::TipsWindow> tips;
};

TEST_F (TipsOnScreen, TipsOnShowTheKnobsTipAfterTheDelay)
{
    ASSERT_TRUE (moveMouseTo (knob));
    EXPECT_EQ (tips->getTipFor (knob), "Drag to change the trim");

    const auto t0 = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (tipShows (2500));
    EXPECT_GE (juce::Time::getMillisecondCounter() - t0, 450u); // not before the delay
    EXPECT_EQ (tips->getParentComponent(), &window); // drawn inside the editor

    // Drawn by the look-and-feel: placa background.
    const auto snapshot = tips->createComponentSnapshot (tips->getLocalBounds());
    EXPECT_TRUE (colourNear (snapshot.getPixelAt (1, 1), ui::tema::colour (ColourRole::placa), 0));
    Render r ((float) snapshot.getWidth(), (float) snapshot.getHeight(), 1.0f);
    r.image = snapshot;
    r.save ("tooltip_on_screen");

    // Switching tips off removes the showing tip at the framework's next check.
    UserSettings::instance().setTipsEnabled (false);
    EXPECT_EQ (tips->getTipFor (knob), "");
    EXPECT_TRUE (tipHides (1000));
}

TEST_F (TipsOnScreen, TipsOffShowNothingButTheTipsButtonsTip)
{
    UserSettings::instance().setTipsEnabled (false);

    ASSERT_TRUE (moveMouseTo (knob));
    EXPECT_FALSE (tipShows (1500));

    ASSERT_TRUE (moveMouseTo (tipsButton));
    EXPECT_EQ (tips->getTipFor (tipsButton), "Tips on / off");
    EXPECT_TRUE (tipShows (2500));
}
