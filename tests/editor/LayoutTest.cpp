// SPDX-License-Identifier: AGPL-3.0-or-later
// The editor's canvas: children and their order, the fixed rectangles, the window's size as
// restored from and stored into the processor, and the scale of the canvas.
#include "support/EditorTestSupport.h"

#include "plugin/LevelText.h"

using namespace edtest;

namespace
{
// Pins down the geometry of the editor and its links to the processor. The body is a canvas of
// fixed 500 by 300 units that holds the controls, and a resize changes only the scale applied to
// it, so child rectangles can be compared as constants at any window size. The processor keeps the
// window's width and height: the editor reads them when it opens and writes them back on each
// resize. The last tests send mouse events and parameter changes through the controls and check
// that both sides agree.
class Layout : public EditorTest
{
};

TEST_F (Layout, BodyHoldsEveryChildInOrderWithTheTipsOnTopAndTheEditorOnlyBodyAndResizer)
{
    open();
    auto& a = *access;
    auto& body = a.body();

    // The tips window lies on the canvas, so that tips scale with the window.
    const std::vector<juce::Component*> expected { &a.trimKnob(), &a.balanceKnob(), &a.valueEntry(), &a.aboutZone(), &a.meter(), &a.invLButton(), &a.invRButton(), &a.monoButton(), &a.langButton(), &a.tipsButton(), &a.tipsWindow() };
    // Fatal on a mismatch, because the loops below pair children with the list by index. In JUCE
    // the index is also the stacking order, so the last entry lies on top of the others.
    ASSERT_EQ (body.getNumChildComponents(), (int) expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (body.getChildComponent ((int) i), expected[i]) << "child " << i;

    EXPECT_FALSE (a.valueEntry().isVisible());

    // The typed entry and the tips window start hidden and appear on demand; the other nine have
    // to be visible from the start.
    for (size_t i = 0; i < expected.size(); ++i)
    {
        if (expected[i] != &a.valueEntry() && expected[i] != &a.tipsWindow())
        {
            EXPECT_TRUE (expected[i]->isVisible()) << "child " << i;
        }
    }

    // Body and the framework's corner resizer; only the body is scaled.
    EXPECT_EQ (editor->getNumChildComponents(), 2);
    // This settles which of the two children is the body; the corner resizer stays outside it and
    // so keeps its size when the canvas is scaled.
    EXPECT_EQ (a.body().getParentComponent(), editor.get());
    EXPECT_EQ (a.tipsWindow().getParentComponent(), &body);
    EXPECT_FALSE (a.tipsWindow().isVisible());
    EXPECT_TRUE (editor->isResizable());

    // Every child inherits the editor's look-and-feel.
    EXPECT_EQ (&a.monoButton().getLookAndFeel(), &a.lookAndFeel());
    EXPECT_EQ (&editor->getLookAndFeel(), &a.lookAndFeel());

    EXPECT_EQ (a.monoButton().getName(), "MONO");
    EXPECT_EQ (a.tipsButton().getName(), "?");
    EXPECT_EQ (a.tipsButton().getComponentID(), "turquesa.tips");
    // A property that was never set reads as an empty var, which converts to false, so this also
    // fails if the property is missing.
    EXPECT_TRUE ((bool) a.tipsButton().getProperties()["dot"]);
    // The language and tips buttons act on a click without holding an on or off state, unlike the
    // three parameter toggles below.
    EXPECT_FALSE (a.tipsButton().getClickingTogglesState());
    EXPECT_FALSE (a.langButton().getClickingTogglesState());

    for (auto* b : { &a.invLButton(), &a.invRButton(), &a.monoButton() })
        EXPECT_TRUE (b->getClickingTogglesState());

    EXPECT_EQ (a.aboutZone().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_TRUE (a.hasEmblem());
}

TEST_F (Layout, RectanglesOnTheCanvasAreFixedWhateverTheWindowSize)
{
    open();
    auto& a = *access;

    struct Row
    {
        const char* name;
        // A call and not a stored rectangle, since each row is read again after every change of
        // size.
        std::function<juce::Rectangle<int>()> actual;
        juce::Rectangle<int> expected;
    };

    // Neighbouring areas share edges, so moving one means checking the next: the trim value area
    // ends at x = 16 + 201 = 217, where the balance one begins, and the toggles, the readout and
    // the meter all end at y = 262.
    const std::vector<Row> table {
        { "aboutZone", [&]
          { return a.aboutZone().getBounds(); },
          { 0, 0, 132, 48 } },
        { "langButton", [&]
          { return a.langButton().getBounds(); },
          { 422, 10, 34, 28 } },
        { "tipsButton", [&]
          { return a.tipsButton().getBounds(); },
          { 460, 10, 28, 28 } },
        { "trimKnob", [&]
          { return a.trimKnob().getBounds(); },
          { 56, 76, 120, 120 } },
        { "trimValueArea", [&]
          { return a.trimValueArea(); },
          { 16, 196, 201, 24 } },
        { "balanceKnob", [&]
          { return a.balanceKnob().getBounds(); },
          { 248, 120, 72, 72 } },
        { "balanceValueArea", [&]
          { return a.balanceValueArea(); },
          { 217, 196, 135, 24 } },
        { "invLButton", [&]
          { return a.invLButton().getBounds(); },
          { 16, 230, 108, 32 } },
        { "invRButton", [&]
          { return a.invRButton().getBounds(); },
          { 130, 230, 108, 32 } },
        { "monoButton", [&]
          { return a.monoButton().getBounds(); },
          { 244, 230, 108, 32 } },
        { "meterArea", [&]
          { return a.meterArea(); },
          { 372, 60, 112, 202 } },
        { "meter", [&]
          { return a.meter().getBounds(); },
          { 372, 60, 112, 202 } },
        { "barArea", [&]
          { return a.barArea(); },
          { 406, 76, 78, 150 } },
        { "readoutArea", [&]
          { return a.readoutArea(); },
          { 372, 234, 112, 28 } },
        { "body", [&]
          { return a.body().getBounds(); },
          { 0, 0, 500, 300 } },
    };

    // The sizes are all 5 : 3. JUCE reports a component's bounds without its transform, so even
    // the body stays at 500 by 300 while it is drawn at another scale.
    for (const auto& [w, h] : { std::pair { 500, 300 }, { 1000, 600 }, { 400, 240 }, { 700, 420 } })
    {
        editor->setSize (w, h);

        for (const auto& row : table)
            EXPECT_EQ (row.actual(), row.expected) << row.name << " at " << w << " x " << h;
    }

    a.trimKnob().setValue (-3.5);
    // The entry is centred under the trim knob: 61 + 110 / 2 = 116 = 56 + 120 / 2. The window is
    // still 700 by 420 from the last pass, so this too is checked at a scale other than 1.
    editor->showValueEntry();
    EXPECT_EQ (a.valueEntry().getBounds(), juce::Rectangle<int> (61, 196, 110, 24));
}

TEST_F (Layout, BodyScaleFollowsTheWidthAndEveryResizeIsStored)
{
    open();
    EXPECT_EQ (editor->getWidth(), 500);
    EXPECT_EQ (editor->getHeight(), 300);
    EXPECT_TRUE (access->body().getTransform().isIdentity());

    // Scale is width over 500, so 650 gives 1.3 and the height 390 = 1.3 x 300 fits it exactly.
    // The last size returns to 500, which shows that the scale is set afresh and does not build
    // up.
    for (const auto& [w, h] : { std::pair { 1000, 600 }, { 400, 240 }, { 650, 390 }, { 500, 300 } })
    {
        editor->setSize (w, h);
        EXPECT_EQ (access->body().getTransform(), juce::AffineTransform::scale ((float) w / 500.0f)) << w;
        // Both values are stored during the resize itself, so nothing depends on the editor being
        // closed properly.
        EXPECT_EQ (processor->uiW.load(), w);
        EXPECT_EQ (processor->uiH.load(), h);

        // The canvas covers the whole window.
        EXPECT_EQ (editor->getLocalArea (&access->body(), access->body().getLocalBounds()), editor->getLocalBounds()) << w;
    }
}

TEST_F (Layout, WindowOpensAtTheStoredWidthWithTheHeightFollowingFromIt)
{
    struct Case
    {
        int storedW, storedH, expectedW, expectedH;
    };

    // The height is worked out from the width: 700 x 3 / 5 = 420, whatever positive height was
    // stored. A width outside 400 to 1000 is dropped in favour of the default and not clamped, so
    // 1200 opens at 500, not at 1000; the limits themselves are accepted.
    const Case cases[] {
        { 0, 0, 500, 300 }, // nothing stored
        { 700, 420, 700, 420 },
        { 700, 1, 700, 420 }, // the stored height only has to be positive
        { 401, 241, 401, 241 }, // 240.6 rounded
        { 1000, 600, 1000, 600 },
        { 400, 240, 400, 240 },
        { 1200, 720, 500, 300 }, // beyond the limits
        { 399, 239, 500, 300 },
        { 700, 0, 500, 300 }, // non-positive height
        { 700, -5, 500, 300 },
        { -700, 420, 500, 300 },
    };

    setSystemLanguage ("en");
    // The processor is made before any editor, so that the sizes can be stored first and the
    // window then opens on them.
    processor = makeProcessor (2);

    for (const auto& c : cases)
    {
        processor->uiW.store (c.storedW);
        processor->uiH.store (c.storedH);
        reopen();

        EXPECT_EQ (editor->getWidth(), c.expectedW) << c.storedW << " x " << c.storedH;
        EXPECT_EQ (editor->getHeight(), c.expectedH) << c.storedW << " x " << c.storedH;
        // The size the window really has is what is stored now.
        EXPECT_EQ (processor->uiW.load(), c.expectedW);
        EXPECT_EQ (processor->uiH.load(), c.expectedH);
    }
}

TEST_F (Layout, ConstrainerKeepsFiveToThreeWithinTheLimits)
{
    open();
    auto* constrainer = editor->getConstrainer();
    // Fatal, as the lines below dereference the pointer.
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 500.0 / 300.0);
    // Both limits are 5 : 3 themselves, 0.8 and 2 times the default size, so the fixed ratio can
    // be met at either end.
    EXPECT_EQ (constrainer->getMinimumWidth(), 400);
    EXPECT_EQ (constrainer->getMinimumHeight(), 240);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 600);

    // A host asking for more than the maximum gets the maximum, at 5 : 3.
    editor->setBoundsConstrained ({ 0, 0, 1400, 900 });
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 600);
}

TEST_F (Layout, DoubleClickOnBalanceCentresItAndAltClickResetsEitherKnob)
{
    open();
    auto& a = *access;
    auto& balance = a.balanceKnob();

    processor->balanceParam.setValueNotifyingHost (processor->balanceParam.convertTo0to1 (-35.0f));
    EXPECT_EQ (balance.getValue(), -35.0);
    // The final argument is the click count; the position is the middle of the 72 unit wide knob.
    balance.mouseDoubleClick (mouseEvent (balance, { 36.0f, 36.0f }, leftButton, { 36.0f, 36.0f }, 2));
    EXPECT_EQ (processor->balanceParam.get(), 0.0f);
    EXPECT_EQ (formatBalance (processor->balanceParam.get()), "C");

    // Both knobs are moved away from zero first, so that a reset which does nothing is noticed.
    processor->trimParam.setValueNotifyingHost (processor->trimParam.convertTo0to1 (7.5f));
    processor->balanceParam.setValueNotifyingHost (processor->balanceParam.convertTo0to1 (60.0f));

    for (auto* knob : { &a.trimKnob(), &balance })
    {
        // One point serves both knobs, because it lies inside the 72 unit square as well as the
        // 120 unit one.
        const juce::Point<float> centre { 30.0f, 30.0f };
        knob->mouseDown (mouseEvent (*knob, centre, leftButton.withFlags (juce::ModifierKeys::altModifier), centre));
        knob->mouseUp (mouseEvent (*knob, centre, juce::ModifierKeys::altModifier, centre));
    }

    EXPECT_EQ (processor->trimParam.get(), 0.0f);
    EXPECT_EQ (processor->balanceParam.get(), 0.0f);
}

TEST_F (Layout, ControlsFollowTheParametersBothWays)
{
    open();
    auto& a = *access;

    // Host → controls.
    processor->invLParam.setValueNotifyingHost (1.0f);
    processor->monoParam.setValueNotifyingHost (1.0f);
    processor->trimParam.setValueNotifyingHost (processor->trimParam.convertTo0to1 (-12.0f));
    // Read without pumping messages: a parameter change made on this thread must have reached the
    // controls by the time the call returns. The right inversion was not touched and has to stay
    // off.
    EXPECT_TRUE (a.invLButton().getToggleState());
    EXPECT_FALSE (a.invRButton().getToggleState());
    EXPECT_TRUE (a.monoButton().getToggleState());
    EXPECT_DOUBLE_EQ (a.trimKnob().getValue(), -12.0);

    // Controls → host: a click as the framework delivers it.
    a.invRButton().triggerClick();
    // The left inversion was switched on above, so this click turns it off while the right one
    // goes on; both directions are covered by one wait.
    a.invLButton().triggerClick();
    EXPECT_TRUE (pumpUntil (1000, [&]
                            { return processor->invRParam.get() && ! processor->invLParam.get(); }));
    EXPECT_TRUE (a.invRButton().getToggleState());
    EXPECT_FALSE (a.invLButton().getToggleState());

    // The synchronous notification runs the listeners before setValue returns, so the parameter
    // can be read on the next line.
    a.trimKnob().setValue (6.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor->trimParam.get(), 6.25f);
}
} // namespace
