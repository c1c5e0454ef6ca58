// SPDX-License-Identifier: AGPL-3.0-or-later
// The editor's texts in both languages as the window shows them; the language and tips
// buttons; the states that depend on a one-channel insert.
#include "support/EditorTestSupport.h"

#include "plugin/Texts.h"
#include "ui/MonoFont.h"

using namespace edtest;

namespace
{
/** The expected texts are written as UTF-8 bytes, so that no editor or compiler setting can
    turn a special character into a look-alike on both sides at once. */
juce::String bytes (const char* utf8) { return juce::String::fromUTF8 (utf8); }

// Fixture whose checks read through access and editor, so a test must open an editor before
// calling them. One call of expectLanguage covers captions, tooltips and painted pixels, and
// leaves the editor resized to 500 by 300.
class Texts : public EditorTest
{
protected:
    /** Every caption and tooltip of the open editor is the one of the table in this language. */
    void expectLanguage (bool english)
    {
        auto& a = *access;
        // This lambda hides the free function of the same name, so the call inside it needs the
        // leading :: to reach the table.
        const auto text = [english] (Text t)
        { return ::text (t, english ? Language::english : Language::spanish); };

        EXPECT_EQ (a.invLButton().getTooltip(), text (Text::invLTip));
        EXPECT_EQ (a.invRButton().getTooltip(), text (Text::invRTip));
        EXPECT_EQ (a.monoButton().getTooltip(), text (Text::monoTip));
        EXPECT_EQ (a.trimKnob().getTooltip(), text (Text::trimTip));
        EXPECT_EQ (a.balanceKnob().getTooltip(), text (Text::balanceTip));
        EXPECT_EQ (a.meter().getTooltip(), text (Text::meterTip));
        EXPECT_EQ (a.langButton().getButtonText(), text (Text::langCaption));
        EXPECT_EQ (a.langButton().getTooltip(), text (Text::langTip));
        EXPECT_EQ (a.tipsButton().getTooltip(), text (Text::tipsTip));
        EXPECT_EQ (a.aboutZone().getTooltip(), text (Text::aboutTip));

        // These captions are literals because they stay the same in both languages.
        EXPECT_EQ (a.monoButton().getButtonText(), "MONO");
        EXPECT_EQ (a.tipsButton().getButtonText(), "?");
        EXPECT_EQ (a.invRButton().getButtonText(), bytes ("\xc3\x98 R"));
        // With one channel there is no left or right to tell apart, so the button loses its L.
        EXPECT_EQ (a.invLButton().getButtonText(), bytes (a.oneChannel() ? "\xc3\x98" : "\xc3\x98 L"));

        expectPaintedTexts (english);
    }

    /** The painted subtitle and footer are exactly what drawing the text of the table gives. */
    void expectPaintedTexts (bool english)
    {
        // The areas below are pixel positions for this size, and the reference image has the same
        // size, so the two can be compared pixel by pixel.
        editor->setSize (500, 300);
        const auto image = snapshot();

        struct Painted
        {
            juce::Rectangle<float> area;
            juce::Font font;
            Text text;
            // The part that is checked, kept inside area because the reference has no background
            // elsewhere. The subtitle skips the first 8 columns of its area (126 to 134), the
            // footer the last 16 (488 back to 472).
            juce::Rectangle<int> compared;
        };

        const Painted painted[] {
            { { 126.0f, 0.0f, 286.0f, 48.0f }, boldFont (12.0f), Text::subtitle, { 134, 0, 278, 48 } },
            { { 12.0f, 274.0f, 476.0f, 26.0f }, monoFont (11.0f), Text::footer, { 12, 274, 460, 26 } },
        };

        for (const auto& p : painted)
        {
            juce::Image reference (juce::Image::ARGB, 500, 300, true);
            {
                // The inner scope ends the Graphics object before any pixel of the reference is
                // read.
                juce::Graphics g (reference);
                g.setColour (role (ColourRole::panel));
                g.fillRect (p.area);
                g.setColour (role (ColourRole::rotulos));
                g.setFont (p.font);
                g.drawText (text (p.text, english ? Language::english : Language::spanish), p.area, juce::Justification::centredLeft, true);
            }

            int differing = 0, inked = 0;

            for (int y = p.compared.getY(); y < p.compared.getBottom(); ++y)
                for (int x = p.compared.getX(); x < p.compared.getRight(); ++x)
                {
                    // A channel distance of 1 still counts as equal, which leaves room for
                    // rounding; from 2 on the pixel counts as differing.
                    differing += channelDistance (image.getPixelAt (x, y), reference.getPixelAt (x, y)) > 1 ? 1 : 0;
                    // Ink is counted in the reference, not in the snapshot, as pixels that stand
                    // out clearly from the panel colour.
                    inked += channelDistance (reference.getPixelAt (x, y), role (ColourRole::panel)) > 8 ? 1 : 0;
                }

            EXPECT_EQ (differing, 0) << "painted text " << (int) p.text << (english ? " en" : " es");
            // Without this, a text that draws nothing would match an empty panel and pass. As no
            // pixel may differ, ink in the reference also means ink in the editor.
            EXPECT_GT (inked, 30);
        }
    }
};

TEST_F (Texts, EditorOpensInTheLanguageOfTheSettings)
{
    for (const bool english : { true, false })
    {
        SCOPED_TRACE (english ? "English" : "Spanish");
        open (2, english);
        expectLanguage (english);
    }
}

TEST_F (Texts, LanguageClickSwitchesEverythingAtOnceAndWritesTheSetting)
{
    open (2, true);
    expectLanguage (true);
    // Copied, since a clipped image shares its pixels with the image it was cut from.
    const auto subtitleBefore = snapshot().getClippedImage ({ 126, 0, 286, 48 }).createCopy();

    // The editor opens in English, so the first click leads to Spanish. Three clicks also end in
    // Spanish, which the subtitle comparison at the end relies on.
    for (const bool english : { false, true, false })
    {
        SCOPED_TRACE (english ? "to English" : "to Spanish");
        auto& lang = access->langButton();
        lang.triggerClick();
        // triggerClick only posts the click, so messages must run before the caption changes. The
        // caption names the language now in use.
        ASSERT_TRUE (pumpUntil (1000, [&]
                                { return lang.getButtonText() == (english ? "EN" : "ES"); }));

        EXPECT_EQ (UserSettings::instance().isEnglish(), english);
        // The default of -1 tells a key that was never written from the 0 that stands for Spanish.
        EXPECT_EQ (UserSettings::instance().openFile()->getIntValue ("lang", -1), english ? 1 : 0);
        expectLanguage (english);
        EXPECT_FALSE (lang.getToggleState());
    }

    // The painted subtitle did change.
    const auto subtitleAfter = snapshot().getClippedImage ({ 126, 0, 286, 48 }).createCopy();
    // Both counts use the same background pixel, taken from the English picture. The check asks
    // for more ink in Spanish than in English, so rewording either subtitle can upset it.
    EXPECT_GT (countDifferent (subtitleAfter, subtitleAfter.getBounds(), subtitleBefore.getPixelAt (200, 3), 8),
               countDifferent (subtitleBefore, subtitleBefore.getBounds(), subtitleBefore.getPixelAt (200, 3), 8));
}

TEST_F (Texts, LanguageSwitchKeepsTheHostParameterNames)
{
    open (2, true);
    EXPECT_EQ (processor->invLParam.getName (64), "Polarity L");
    editor->toggleLanguage();
    EXPECT_EQ (processor->invLParam.getName (64), "Polarity L");
    // A processor made after the switch takes its names from the new setting, while the existing
    // one keeps those it was created with.
    EXPECT_EQ (makeProcessor (2)->invLParam.getName (64), "Polaridad L");
}

TEST_F (Texts, TipsToggleFollowsInASecondEditorWithinOneTick)
{
    open (2, true);
    auto otherProcessor = makeProcessor (2);
    // createEditor hands over ownership, so the pointer must be released before otherProcessor
    // goes.
    std::unique_ptr<KavroEditor> other (dynamic_cast<KavroEditor*> (otherProcessor->createEditor()));
    KavroEditorTestAccess otherAccess (*other);
    auto& tips = access->tipsButton();
    auto& otherTips = otherAccess.tipsButton();

    EXPECT_TRUE (tips.getToggleState());
    EXPECT_TRUE (otherTips.getToggleState());

    // The other editor shows the change at its next tick, not before.
    editor->toggleTips();
    EXPECT_FALSE (tips.getToggleState());
    EXPECT_FALSE (UserSettings::instance().tipsEnabled());
    EXPECT_EQ (UserSettings::instance().openFile()->getIntValue ("tips", -1), 0);
    // The test has pumped no messages since the toggle, so the second editor's timer has had no
    // chance to run; the direct timerCallback call is its tick.
    EXPECT_TRUE (otherTips.getToggleState());
    other->timerCallback();
    EXPECT_FALSE (otherTips.getToggleState());

    // Its tips window finds no tip while tips are off.
    auto& window = otherAccess.tipsWindow();
    EXPECT_EQ (window.getTipFor (otherAccess.trimKnob()), "");
    // An assertion that ends the test, because the filter is called next.
    ASSERT_TRUE (window.tipFilter != nullptr);
    EXPECT_FALSE (window.tipFilter());

    // A click as the framework delivers it; the other editor's own timer follows.
    tips.triggerClick();
    // Waits for both buttons, as the second editor changes only when its own timer fires after the
    // click.
    EXPECT_TRUE (pumpUntil (1000, [&]
                            { return tips.getToggleState() && otherTips.getToggleState(); }));
    EXPECT_TRUE (UserSettings::instance().tipsEnabled());
    EXPECT_EQ (UserSettings::instance().openFile()->getIntValue ("tips", -1), 1);
    EXPECT_TRUE (window.tipFilter());

    // From here on otherTips, window and otherAccess refer to a destroyed editor and must not be
    // used.
    other.reset();
}

TEST_F (Texts, OneChannelInsertDisablesAndFadesWhateverTheLanguage)
{
    for (const bool english : { true, false })
    {
        SCOPED_TRACE (english ? "English" : "Spanish");
        open (1, english);
        auto& a = *access;

        // Run before and after the language switch, so that rewriting the captions cannot bring
        // back the L, the full opacity or the disabled controls.
        const auto expectOneChannel = [&]
        {
            EXPECT_TRUE (a.oneChannel());
            EXPECT_EQ (a.invLButton().getButtonText(), bytes ("\xc3\x98"));
            EXPECT_TRUE (a.invLButton().isEnabled());
            EXPECT_EQ (a.invLButton().getAlpha(), 1.0f);
            EXPECT_FALSE (a.invRButton().isEnabled());
            EXPECT_FALSE (a.monoButton().isEnabled());
            EXPECT_FALSE (a.balanceKnob().isEnabled());
            EXPECT_TRUE (a.trimKnob().isEnabled());
            // A component stores its alpha in 8 bits: 0.35 becomes 89/255, about 0.349, so the
            // tolerance is half of one step. Full opacity is exact and needs none.
            EXPECT_NEAR (a.invRButton().getAlpha(), 0.35f, 0.5f / 255.0f);
            EXPECT_NEAR (a.monoButton().getAlpha(), 0.35f, 0.5f / 255.0f);
        };

        expectOneChannel();
        editor->toggleLanguage();
        expectOneChannel();
        // The switch has turned the language round, hence the negation.
        expectLanguage (! english);
    }
}

TEST_F (Texts, ChangingTheTrackBetweenMonoAndStereoFollowsWithinOneTick)
{
    open (2, true);
    auto& a = *access;
    EXPECT_EQ (a.invLButton().getButtonText(), bytes ("\xc3\x98 L"));

    setChannels (*processor, 1);
    // The channel change alone leaves the editor as it was; it is picked up at the tick.
    EXPECT_FALSE (a.oneChannel());
    tick();
    EXPECT_TRUE (a.oneChannel());
    EXPECT_EQ (a.invLButton().getButtonText(), bytes ("\xc3\x98"));
    EXPECT_FALSE (a.monoButton().isEnabled());
    EXPECT_FALSE (a.balanceKnob().isEnabled());
    EXPECT_NEAR (a.monoButton().getAlpha(), 0.35f, 0.5f / 255.0f);

    setChannels (*processor, 2);
    tick();
    EXPECT_FALSE (a.oneChannel());
    EXPECT_EQ (a.invLButton().getButtonText(), bytes ("\xc3\x98 L"));
    EXPECT_EQ (a.invRButton().getButtonText(), bytes ("\xc3\x98 R"));
    // The casts give the list one element type, since the three controls are of different classes.
    for (juce::Component* c : { (juce::Component*) &a.invRButton(), (juce::Component*) &a.monoButton(), (juce::Component*) &a.balanceKnob() })
        EXPECT_TRUE (c->isEnabled());
    EXPECT_EQ (a.invRButton().getAlpha(), 1.0f);
    EXPECT_EQ (a.monoButton().getAlpha(), 1.0f);
}

TEST_F (Texts, ThemeGenerationIsAdoptedAtTheNextTick)
{
    open();
    // Before its first tick the editor has adopted no generation, which -1 marks.
    EXPECT_EQ (access->lastSeenGeneration(), -1);
    tick();
    EXPECT_EQ (access->lastSeenGeneration(), ui::tema::generation());

    // Another instance applies a theme: this editor's look-and-feel follows at its next tick.
    auto green = ui::tema::turquesa();
    green[ColourRole::placa] = juce::Colour (0xff204020u);
    ui::tema::applyTheme ("verde.frtema", green);
    // Applying the theme moves the shared generation on, and the mismatch lasts until this editor
    // ticks.
    EXPECT_NE (access->lastSeenGeneration(), ui::tema::generation());
    tick();
    EXPECT_EQ (access->lastSeenGeneration(), ui::tema::generation());
    // Equal generations alone would not show that the colours were taken over, so a button colour
    // that comes from placa is read back.
    EXPECT_EQ (access->lookAndFeel().findColour (juce::TextButton::buttonColourId), juce::Colour (0xff204020u));
}
} // namespace
