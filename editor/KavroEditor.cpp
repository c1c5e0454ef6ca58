// SPDX-License-Identifier: AGPL-3.0-or-later
#include "KavroEditor.h"

#include "AboutWindow.h"
#include "MeterView.h"
#include "MonoFont.h"
#include "TypedTrim.h"
#include "plugin/LevelText.h"
#include "plugin/UserSettings.h"
#include "ui/BoldFont.h"
#include "ui/DrawDial.h"
#include "ui/FocusRing.h"
#include "ui/PlainTextFilter.h"
#include "ui/tema/Editor.h"
#include "ui/tema/Palette.h"
#include "ui/tema/ThemeFiles.h"
#include "ui/tema/VentanaTema.h"

#include <KavroResources.h>

namespace
{
constexpr int minWidth = 400, minHeight = 240, maxWidth = 1000, maxHeight = 600;
constexpr double aspectRatio = 500.0 / 300.0;
constexpr int valuePlateWidth = 110;
constexpr float dimmedAlpha = 0.35f;

juce::Colour role (ColourRole r)
{
    return ui::tema::colour (r);
}

/** Position of a parameter's value in its range, 0 … 1, as the dials show it. */
float proportionOf (const juce::AudioParameterFloat& param)
{
    const auto& range = param.getNormalisableRange();
    return range.convertTo0to1 (range.snapToLegalValue (param.get()));
}

std::unique_ptr<juce::Drawable> parseEmblem()
{
    const auto svg = juce::String::fromUTF8 (KavroResources::emblema_pequeno_svg, KavroResources::emblema_pequeno_svgSize);

    if (const auto xml = juce::XmlDocument::parse (svg))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}

/** The value plate under the trim knob, centred in the value row. */
juce::Rectangle<int> valuePlate (juce::Rectangle<int> valueRow)
{
    return { valueRow.getX() + (valueRow.getWidth() - valuePlateWidth) / 2, valueRow.getY(), valuePlateWidth, valueRow.getHeight() };
}
} // namespace

//==============================================================================
KavroEditor::Body::Body (KavroEditor& owner)
    : editor (owner) {}

void KavroEditor::Body::paint (juce::Graphics& g)
{
    editor.paintBody (g);
}

void KavroEditor::Body::mouseDown (const juce::MouseEvent& e)
{
    if (e.getNumberOfClicks() > 1 && editor.trimValueArea.toFloat().contains (e.position))
        editor.showValueEntry();
}

void KavroEditor::Body::paintOverChildren (juce::Graphics& g)
{
    auto* control = editor.ringedControl();

    if (control == nullptr)
        return;

    const auto bounds = control->getBounds().toFloat();

    // Knobs get a circle round the dial, the title zone (at the canvas' corner) a ring inside
    // it, everything else one just outside, wider round the meter so that it clears the
    // column's caption and readout.
    if (dynamic_cast<Knob*> (control) != nullptr)
    {
        g.setColour (role (ColourRole::acento));
        g.drawEllipse (bounds.reduced (0.75f), ui::focusRingThickness);
    }
    else if (control == &editor.aboutZone)
    {
        ui::paintFocusRing (g, bounds.reduced (3.0f));
    }
    else
    {
        ui::paintFocusRing (g, bounds.expanded (control == &editor.meter ? 4.0f : 2.0f));
    }
}

bool KavroEditor::Body::keyStateChanged (bool isKeyDown)
{
    if (isKeyDown)
        editor.showFocusRing (true);

    return false;
}

//==============================================================================
KavroEditor::WindowKeys::WindowKeys (KavroEditor& owner)
    : editor (owner) {}

bool KavroEditor::WindowKeys::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    const auto mods = key.getModifiers();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // Only while the focus rests on the window itself (or nowhere): from anywhere else Tab
    // already has its way, and keys the controls leave unused also come up here.
    if (! key.isKeyCode (juce::KeyPress::tabKey) || (mods.isAnyModifierKeyDown() && mods != juce::ModifierKeys (juce::ModifierKeys::shiftModifier))
        || (focused != nullptr && focused != origin))
        return false;

    const auto controls = editor.body.createKeyboardFocusTraverser()->getAllComponents (&editor.body);

    if (controls.empty())
        return false;

    (mods.isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
    editor.showFocusRing (true);
    return true;
}

//==============================================================================
KavroEditor::KavroEditor (KavroAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit), processor (processorToEdit), tipsWindow (this, []
                                                                                             { return UserSettings::instance().tipsEnabled(); })
    , body (*this)
{
    auto& settings = UserSettings::instance();

    // The remembered theme goes into the palette before the look-and-feel is installed, so
    // the first paint is already in the user's colours.
    ui::tema::restoreChosenTheme (settings);
    lookAndFeel.applyPalette();
    setLookAndFeel (&lookAndFeel);

    emblem = parseEmblem();

    body.setVisible (true);
    addAndMakeVisible (body);

    // Tips are laid out on the canvas, so they scale with the window like everything else.
    body.addChildComponent (tipsWindow);

    trimAttachment = std::make_unique<juce::SliderParameterAttachment> (*processor.trimParam, trimKnob, nullptr);
    trimKnob.onDoubleClick = [this]
    { showValueEntry(); };

    balanceAttachment = std::make_unique<juce::SliderParameterAttachment> (*processor.balanceParam, balanceKnob, nullptr);
    balanceKnob.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);

    // Screen readers read and set the knobs in the texts the window shows; a value set there
    // is read the way a typed one is.
    trimKnob.textFromValueFunction = [] (double v)
    { return formatTrimDb ((float) v); };
    trimKnob.valueFromTextFunction = [this] (const juce::String& text)
    {
        const auto typed = parseTypedTrim (text);
        return typed ? *typed : trimKnob.getValue();
    };
    balanceKnob.textFromValueFunction = [] (double v)
    { return formatBalance ((float) v); };
    balanceKnob.valueFromTextFunction = [this] (const juce::String& text)
    {
        const auto typed = parseBalance (text);
        return typed ? (double) *typed : balanceKnob.getValue();
    };

    trimKnob.onReturnKey = [this]
    { showValueEntry(); };
    trimKnob.keyStep = 0.1;
    trimKnob.pageStep = 1.0;
    balanceKnob.keyStep = 1.0;
    balanceKnob.pageStep = 10.0;

    for (auto* knob : { &trimKnob, &balanceKnob })
    {
        knob->onValueChange = [this]
        { body.repaint(); };
        body.addAndMakeVisible (*knob);
    }

    for (auto* button : { &invLButton, &invRButton, &monoButton })
        button->setClickingTogglesState (true);

    invLAttachment = std::make_unique<juce::ButtonParameterAttachment> (*processor.invLParam, invLButton, nullptr);
    invRAttachment = std::make_unique<juce::ButtonParameterAttachment> (*processor.invRParam, invRButton, nullptr);
    monoAttachment = std::make_unique<juce::ButtonParameterAttachment> (*processor.monoParam, monoButton, nullptr);

    valueEntry.setJustification (juce::Justification::centred);
    valueEntry.setFont (monoFont (14.0f));
    valueEntry.setSelectAllWhenFocused (true);
    valueEntry.setInputFilter (new ui::PlainTextFilter (0, ui::PlainTextFilter::Accepts::numberText), true);
    valueEntry.onReturnKey = [this]
    { commitValueEntry(); };
    valueEntry.onEscapeKey = [this]
    { closeValueEntryToTrim(); };
    valueEntry.onFocusLost = [this]
    { valueEntry.setVisible (false); };
    body.addChildComponent (valueEntry);

    langButton.onClick = [this]
    { toggleLanguage(); };

    tipsButton.setComponentID (ui::TipsWindow::tipsButtonId);
    tipsButton.getProperties().set ("dot", true);
    tipsButton.setToggleState (settings.tipsEnabled(), juce::dontSendNotification);
    tipsButton.onClick = [this]
    { toggleTips(); };

    aboutZone.onClick = [this]
    { showAbout(); };
    body.addAndMakeVisible (aboutZone);

    meter.onClick = [this]
    { resetMaximum(); };
    meter.levelsText = [this]
    { return meterLevelsText(); };
    body.addAndMakeVisible (meter);

    for (juce::TextButton* button : std::initializer_list<juce::TextButton*> { &invLButton, &invRButton, &monoButton, &langButton, &tipsButton })
    {
        body.addAndMakeVisible (*button);
        button->addKeyListener (&buttonKeys);
    }

    // Tab runs through the controls in the order they are seen and stays in the window.
    body.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    int focusOrder = 0;

    for (juce::Component* control : std::initializer_list<juce::Component*> {
             &aboutZone, &langButton, &tipsButton, &trimKnob, &balanceKnob, &invLButton, &invRButton, &monoButton, &meter })
        control->setExplicitFocusOrder (++focusOrder);

    body.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    refreshTexts();

    // The stored size is read before anything is resized: every resize stores the new size.
    const int storedWidth = processor.uiW.load();
    const int storedHeight = processor.uiH.load();

    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (aspectRatio);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setSize (canvasWidth, canvasHeight);

    if (storedWidth > 0 && storedHeight > 0)
    {
        // The height follows from the width; nearbyint rounds halves to even.
        const double h = std::nearbyint ((double) storedWidth / getConstrainer()->getFixedAspectRatio());

        if (storedWidth >= minWidth && storedWidth <= maxWidth && h >= minHeight && h <= maxHeight)
            setSize (storedWidth, (int) h);
    }

    startTimer (33);
}

KavroEditor::~KavroEditor()
{
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (&windowKeys);

    for (juce::TextButton* button : std::initializer_list<juce::TextButton*> { &invLButton, &invRButton, &monoButton, &langButton, &tipsButton })
        button->removeKeyListener (&buttonKeys);

    // No child may keep a pointer to the look-and-feel member once it is gone.
    setLookAndFeel (nullptr);

    // The window shows the panel, so it goes first; the remembered theme is not restored
    // (the next editor does that).
    themeWindow.reset();
    themeEditor.reset();

    // The attachments observe the controls, so they go first.
    monoAttachment.reset();
    invRAttachment.reset();
    invLAttachment.reset();
    balanceAttachment.reset();
    trimAttachment.reset();
}

//==============================================================================
void KavroEditor::paint (juce::Graphics& g)
{
    g.fillAll (role (ColourRole::fondo));
}

void KavroEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    if (w > 0 && w <= KavroAudioProcessor::maxStoredSize && h > 0 && h <= KavroAudioProcessor::maxStoredSize)
    {
        processor.uiW.store (w);
        processor.uiH.store (h);
    }

    body.setBounds (0, 0, canvasWidth, canvasHeight);
    body.setTransform (juce::AffineTransform::scale ((float) w / (float) canvasWidth));

    // Everything below is in canvas units, so it always gives the same rectangles.
    auto area = body.getLocalBounds();

    auto top = area.removeFromTop (48).reduced (12, 10);
    tipsButton.setBounds (top.removeFromRight (28));
    top.removeFromRight (4);
    langButton.setBounds (top.removeFromRight (34));

    aboutZone.setBounds (0, 0, 132, 48);

    area.removeFromBottom (26);
    auto main = area.reduced (16, 12);

    meterArea = main.removeFromRight (112);
    meter.setBounds (meterArea);
    {
        auto column = meterArea;
        column.removeFromTop (16);
        readoutArea = column.removeFromBottom (28);
        column.removeFromBottom (8);
        column.removeFromLeft (34);
        barArea = column;
    }

    main.removeFromRight (20);

    auto buttons = main.removeFromBottom (32);
    const int bw = (buttons.getWidth() - 12) / 3;
    invLButton.setBounds (buttons.removeFromLeft (bw));
    buttons.removeFromLeft (6);
    invRButton.setBounds (buttons.removeFromLeft (bw));
    buttons.removeFromLeft (6);
    monoButton.setBounds (buttons);

    main.removeFromBottom (10);
    auto trimColumn = main.removeFromLeft (main.getWidth() * 3 / 5);
    const auto balanceColumn = main;

    trimColumn.removeFromTop (16);
    trimValueArea = trimColumn.removeFromBottom (24);
    const int side = trimColumn.getHeight();
    trimKnob.setBounds (trimColumn.getX() + (trimColumn.getWidth() - side) / 2, trimColumn.getY(), side, side);

    balanceValueArea = { balanceColumn.getX(), trimValueArea.getY(), balanceColumn.getWidth(), 24 };
    balanceKnob.setBounds (balanceColumn.getX() + (balanceColumn.getWidth() - 72) / 2, balanceValueArea.getY() - 76, 72, 72);
}

//==============================================================================
void KavroEditor::paintKnobLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour (role (ColourRole::rotulos));
    g.setFont (boldFont (10.0f));
    g.drawText (text, juce::Rectangle<float> ((float) area.getX(), (float) area.getY() - 16.0f, (float) area.getWidth(), 12.0f), juce::Justification::centred, true);
}

void KavroEditor::paintBody (juce::Graphics& g)
{
    g.fillAll (role (ColourRole::fondo));

    // The timer repaints only the meter column; whatever lies outside the area being painted
    // is skipped, dials included.
    const juce::Rectangle<int> topBand { 0, 0, canvasWidth, 48 };

    if (g.clipRegionIntersects (topBand))
    {
        g.setColour (role (ColourRole::panel));
        g.fillRect (topBand);

        if (emblem != nullptr)
            emblem->drawWithin (g, { 10.0f, 10.0f, 28.0f, 28.0f }, juce::RectanglePlacement::centred, 1.0f);

        g.setColour (role (ColourRole::texto));
        g.setFont (boldFont (18.0f));
        g.drawText (FixedText::title, juce::Rectangle<float> (52.0f, 0.0f, 80.0f, 48.0f), juce::Justification::centredLeft, true);

        const int langX = langButton.getX();
        g.setColour (role (ColourRole::rotulos));
        g.setFont (boldFont (12.0f));
        g.drawText (text (Text::subtitle),
                    juce::Rectangle<float> ((float) juce::jmin (126, langX - 10), 0.0f, (float) juce::jmax (0, langX - 136), 48.0f),
                    juce::Justification::centredLeft,
                    true);
    }

    const auto trimDial = trimKnob.getBounds().reduced (4);

    if (g.clipRegionIntersects (trimDial.expanded (2)))
        drawDial (g, trimDial.toFloat(), proportionOf (*processor.trimParam), role (ColourRole::destacado), 0.5f, 1.0f, true);

    paintKnobLabel (g, FixedText::trim, { trimValueArea.getX(), trimKnob.getY(), trimValueArea.getWidth(), trimKnob.getHeight() });

    if (g.clipRegionIntersects (trimValueArea))
    {
        g.setColour (role (ColourRole::placa));
        g.fillRoundedRectangle (valuePlate (trimValueArea).toFloat(), 4.0f);

        g.setColour (role (ColourRole::texto));
        g.setFont (monoFont (14.0f));
        g.drawText (formatTrimDb (processor.trimParam->get()), trimValueArea.toFloat(), juce::Justification::centred, true);
    }

    const float dim = processor.getTotalNumInputChannels() == 1 ? dimmedAlpha : 1.0f;
    const auto balanceDial = balanceKnob.getBounds().reduced (2);

    if (g.clipRegionIntersects (balanceDial.expanded (2)))
        drawDial (g, balanceDial.toFloat(), proportionOf (*processor.balanceParam), role (ColourRole::acento), 0.5f, dim, false);

    paintKnobLabel (g, FixedText::balance, { balanceValueArea.getX(), balanceKnob.getY(), balanceValueArea.getWidth(), balanceKnob.getHeight() });

    g.setColour (role (ColourRole::texto).withAlpha (dim));
    g.setFont (monoFont (13.0f));
    g.drawText (formatBalance (processor.balanceParam->get()), balanceValueArea.toFloat(), juce::Justification::centred, true);

    if (g.clipRegionIntersects (meterArea))
        paintMeter (g);

    const juce::Rectangle<int> footer { 0, canvasHeight - 26, canvasWidth, 26 };

    if (g.clipRegionIntersects (footer))
    {
        g.setColour (role (ColourRole::panel));
        g.fillRect (footer);

        g.setColour (role (ColourRole::rotulos));
        g.setFont (monoFont (11.0f));
        g.drawText (text (Text::footer),
                    juce::Rectangle<float> (12.0f, (float) footer.getY(), 476.0f, 26.0f),
                    juce::Justification::centredLeft,
                    true);
    }
}

void KavroEditor::paintMeter (juce::Graphics& g)
{
    const int numBars = processor.getTotalNumInputChannels() == 1 ? 1 : 2;
    MeterView::paint (g, { meterArea, barArea, readoutArea }, shownPeakDb, numBars, processor.maxPeak.load());
}

//==============================================================================
void KavroEditor::timerCallback()
{
    // A switch made in another editor of this process shows here within a tick.
    tipsButton.setToggleState (UserSettings::instance().tipsEnabled(), juce::dontSendNotification);

    if (ui::tema::generation() != lastSeenGeneration)
        refreshTheme();

    if ((processor.getTotalNumInputChannels() == 1) != oneChannel)
        refreshTexts();

    updateMeterPeaks();
    body.repaint (meterArea);
}

void KavroEditor::parentHierarchyChanged()
{
    auto* window = getTopLevelComponent();

    if (window == this)
        window = nullptr;

    if (window == keyWindow.getComponent())
        return;

    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (&windowKeys);

    keyWindow = window;

    if (window != nullptr)
        window->addKeyListener (&windowKeys);
}

void KavroEditor::mouseDown (const juce::MouseEvent& e)
{
    showFocusRing (false);

    // A press on something that takes no focus from it (the knobs, the meter, the body)
    // closes the value field without a change, as one on a button does through the focus.
    // The second press of a double-click on the value row is the one that has just opened it.
    auto* pressed = e.eventComponent;
    const bool takesFocus = pressed->getWantsKeyboardFocus() && pressed->getMouseClickGrabsKeyboardFocus();
    const bool onValueRow = trimValueArea.toFloat().contains (e.getEventRelativeTo (&body).position);

    if (! valueEntry.isVisible() || takesFocus || pressed == &valueEntry || valueEntry.isParentOf (pressed)
        || (onValueRow && e.getNumberOfClicks() > 1))
        return;

    // Focus given away first, so that hiding the field moves it to no other control.
    if (valueEntry.hasKeyboardFocus (true))
        valueEntry.giveAwayKeyboardFocus();

    valueEntry.setVisible (false);
    body.repaint();
}

void KavroEditor::globalFocusChanged (juce::Component*)
{
    body.repaint();
}

void KavroEditor::showFocusRing (bool shown)
{
    if (shown != focusRingShown)
    {
        focusRingShown = shown;
        body.repaint();
    }
}

juce::Component* KavroEditor::ringedControl() const
{
    if (! focusRingShown)
        return nullptr;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // The value field shows its own outline.
    if (focused == nullptr || focused == &valueEntry || focused->getParentComponent() != &body)
        return nullptr;

    return focused;
}

void KavroEditor::updateMeterPeaks()
{
    // Both channels every tick, also on a one-channel insert, so no stale peak waits there.
    for (int i = 0; i < 2; ++i)
        shownPeakDb[i] = MeterView::fallBack (shownPeakDb[i], processor.editorPeak[i].exchange (0.0f));
}

void KavroEditor::resetMaximum()
{
    processor.maxPeak.exchange (0.0f);
    body.repaint (meterArea);
}

void KavroEditor::refreshTheme()
{
    lastSeenGeneration = ui::tema::generation();
    lookAndFeel.applyPalette();
    repaint();
}

//==============================================================================
void KavroEditor::showAbout()
{
    showAboutBox (
        UserSettings::instance(), FixedText::aboutTitle(), text (Text::aboutMessage), aboutZone, [this]
        { openThemeWindow(); },
        [this]
        { refreshTheme(); });
}

void KavroEditor::openThemeWindow()
{
    themeWindow.reset();
    themeEditor = std::make_unique<ui::tema::Editor> (UserSettings::instance());
    themeEditor->onChange = [this]
    { refreshTheme(); };

    // The panel lives in a window of its own, so it inherits nothing: it takes this editor's
    // look-and-feel, which the refresh at every live change recolours.
    themeEditor->setLookAndFeel (&lookAndFeel);

    // The panel calls this through a copy of its own, so it runs on after the panel is gone.
    themeEditor->onClose = [this]
    {
        auto* self = this;
        self->themeWindow.reset();
        self->themeEditor.reset();
        self->refreshTheme();
    };

    themeWindow = std::make_unique<fam::VentanaTema> (*themeEditor, *this, [this]
                                                      {
        if (themeEditor != nullptr)
            themeEditor->cancel(); });
}

//==============================================================================
void KavroEditor::refreshTexts()
{
    oneChannel = processor.getTotalNumInputChannels() == 1;

    invLButton.setButtonText (FixedText::invLCaption (oneChannel));
    invRButton.setButtonText (FixedText::invRCaption());

    invRButton.setEnabled (! oneChannel);
    monoButton.setEnabled (! oneChannel);
    balanceKnob.setEnabled (! oneChannel);

    invRButton.setAlpha (oneChannel ? dimmedAlpha : 1.0f);
    monoButton.setAlpha (oneChannel ? dimmedAlpha : 1.0f);

    invLButton.setTooltip (text (Text::invLTip));
    invRButton.setTooltip (text (Text::invRTip));
    monoButton.setTooltip (text (Text::monoTip));
    trimKnob.setTooltip (text (Text::trimTip));
    balanceKnob.setTooltip (text (Text::balanceTip));
    meter.setTooltip (text (Text::meterTip));

    if (const auto caption = text (Text::langCaption); caption != langButton.getButtonText())
        langButton.setButtonText (caption);

    langButton.setTooltip (text (Text::langTip));
    tipsButton.setTooltip (text (Text::tipsTip));
    aboutZone.setTooltip (text (Text::aboutTip));

    // Names for screen readers, with the tip as the description.
    const auto name = [] (juce::Component& c, const juce::String& title, Text tip)
    {
        c.setTitle (title);
        c.setDescription (text (tip));
    };

    name (aboutZone, text (Text::aboutTip), Text::aboutTip);
    name (langButton, text (Text::langTitle), Text::langTip);
    name (tipsButton, text (Text::tipsTitle), Text::tipsTip);
    name (trimKnob, FixedText::trim, Text::trimTip);
    name (balanceKnob, FixedText::balance, Text::balanceTip);
    name (invLButton, text (Text::invLTitle), Text::invLTip);
    name (invRButton, text (Text::invRTitle), Text::invRTip);
    name (monoButton, FixedText::mono, Text::monoTip);
    name (meter, text (Text::meterTitle), Text::meterTip);

    // The theme window follows, so that it never shows two languages at once.
    if (themeEditor != nullptr)
        themeEditor->refreshTexts();

    body.repaint();
}

juce::String KavroEditor::meterLevelsText() const
{
    const auto level = [this] (int channel)
    { return formatPeakDb (juce::Decibels::decibelsToGain (shownPeakDb[channel], -100.0f)); };
    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    const auto levels = oneChannel ? level (0) : "L " + level (0) + dot + "R " + level (1);

    return levels + dot + text (Text::maximum) + " "
           + MeterView::readoutText (processor.maxPeak.load());
}

void KavroEditor::toggleLanguage()
{
    auto& settings = UserSettings::instance();
    settings.setLanguage (nextLanguage (settings.language()));
    refreshTexts();
}

void KavroEditor::toggleTips()
{
    auto& settings = UserSettings::instance();
    settings.setFlag (settings.tipsCache, "tips", ! settings.tipsEnabled());
    tipsButton.setToggleState (settings.tipsEnabled(), juce::dontSendNotification);
}

//==============================================================================
void KavroEditor::showValueEntry()
{
    valueEntry.setBounds (valuePlate (trimValueArea));
    valueEntry.setText (formatNumber ((double) processor.trimParam->get(), 2), juce::dontSendNotification);
    valueEntry.setVisible (true);
    valueEntry.grabKeyboardFocus();
}

void KavroEditor::commitValueEntry()
{
    if (const auto typed = parseTypedTrim (valueEntry.getText()))
    {
        auto& param = *processor.trimParam;
        const auto& range = param.getNormalisableRange();
        const float v = juce::jlimit (range.start, range.end, (float) *typed);

        param.beginChangeGesture();
        param.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (v)));
        param.endChangeGesture();
    }

    closeValueEntryToTrim();
}

void KavroEditor::closeValueEntryToTrim()
{
    // Return and Escape close the field from the keyboard: the focus goes back to the knob
    // the field belongs to, not to the window's first control.
    if (valueEntry.hasKeyboardFocus (false) && trimKnob.isShowing())
        trimKnob.grabKeyboardFocus();

    valueEntry.setVisible (false);
    body.repaint();
}
