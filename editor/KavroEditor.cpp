// SPDX-License-Identifier: AGPL-3.0-or-later
#include "KavroEditor.h"

#include "AboutWindow.h"
#include "CanvasPaint.h"
#include "MeterView.h"
#include "TypedTrim.h"
#include "plugin/LevelText.h"
#include "plugin/UserSettings.h"
#include "ui/FocusRing.h"
#include "ui/tema/Editor.h"
#include "ui/tema/Palette.h"
#include "ui/tema/ThemeFiles.h"
#include "ui/tema/VentanaTema.h"

#include <KavroResources.h>

namespace
{
constexpr int minWidth = 400, minHeight = 240, maxWidth = 1000, maxHeight = 600;
constexpr double aspectRatio = 500.0 / 300.0;

// The polarity and mono switches, side by side under the knobs.
constexpr int numSwitches = 3;

std::unique_ptr<juce::Drawable> parseEmblem()
{
    const auto svg = juce::String::fromUTF8 (KavroResources::emblema_pequeno_svg, KavroResources::emblema_pequeno_svgSize);

    if (const auto xml = juce::XmlDocument::parse (svg))
        return juce::Drawable::createFromSVG (*xml);

    return {};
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
    if (e.getNumberOfClicks() > 1 && editor.layout.trimValueArea.toFloat().contains (e.position))
        editor.showValueEntry();
}

void KavroEditor::Body::paintOverChildren (juce::Graphics& g)
{
    auto* focused = editor.focusRing.ringedControl();

    for (const auto& control : editor.controls)
    {
        if (&control.component != focused)
            continue;

        const auto bounds = control.component.getBounds().toFloat();

        switch (control.ring)
        {
            case Ring::aroundDial:
                g.setColour (ui::tema::colour (ColourRole::acento));
                g.drawEllipse (bounds.reduced (0.75f), ui::focusRingThickness);
                break;
            case Ring::inside:
                ui::paintFocusRing (g, bounds.reduced (3.0f));
                break;
            case Ring::outside:
                ui::paintFocusRing (g, bounds.expanded (2.0f));
                break;
            case Ring::wide:
                ui::paintFocusRing (g, bounds.expanded (4.0f));
                break;
        }
    }
}

bool KavroEditor::Body::keyStateChanged (bool isKeyDown)
{
    if (isKeyDown)
        editor.focusRing.show (true);

    return false;
}

//==============================================================================
KavroEditor::KavroEditor (KavroAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , processor (processorToEdit)
    , tipsWindow (this, []
                  { return UserSettings::instance().tipsEnabled(); })
    , body (*this)
    , valueEntry (processorToEdit.trimParam, trimKnob, [this]
                  { body.repaint(); })
    , controls (makeControls())
{
    installTheme();
    emblem = parseEmblem();

    addAndMakeVisible (body);

    // Tips are laid out on the canvas, so they scale with the window like everything else.
    body.addChildComponent (tipsWindow);

    setUpKnobs();
    setUpSwitches();
    addControls();

    // Among the controls as they are seen, above the two knobs.
    body.addChildComponent (valueEntry, 2);

    body.addMouseListener (this, true);
    refreshTexts();
    restoreWindowSize();
    startTimer (33);
}

KavroEditor::~KavroEditor()
{
    stopTimer();

    for (const auto& control : controls)
        control.component.removeKeyListener (&buttonKeys);

    // No child may keep a pointer to the look-and-feel member once it is gone.
    setLookAndFeel (nullptr);

    // The window shows the panel, so it goes first; the remembered theme is not restored
    // (the next editor does that).
    themeWindow.reset();
    themeEditor.reset();
}

std::array<KavroEditor::Control, KavroEditor::numControls> KavroEditor::makeControls()
{
    return { {
        { trimKnob, layout.trimKnob, 4, Text::trimTip, FixedText::trim, Ring::aroundDial },
        { balanceKnob, layout.balanceKnob, 5, Text::balanceTip, FixedText::balance, Ring::aroundDial },
        { aboutZone, layout.aboutZone, 1, Text::aboutTip, Text::aboutTip, Ring::inside },
        { meter, layout.meterArea, 9, Text::meterTip, Text::meterTitle, Ring::wide },
        { invLButton, layout.switchButton (0, numSwitches), 6, Text::invLTip, Text::invLTitle, Ring::outside },
        { invRButton, layout.switchButton (1, numSwitches), 7, Text::invRTip, Text::invRTitle, Ring::outside },
        { monoButton, layout.switchButton (2, numSwitches), 8, Text::monoTip, FixedText::mono, Ring::outside },
        { langButton, layout.langButton, 2, Text::langTip, Text::langTitle, Ring::outside },
        { tipsButton, layout.tipsButton, 3, Text::tipsTip, Text::tipsTitle, Ring::outside },
    } };
}

void KavroEditor::installTheme()
{
    // The remembered theme goes into the palette before the look-and-feel is installed, so
    // the first paint is already in the user's colours.
    ui::tema::restoreChosenTheme (UserSettings::instance());
    lookAndFeel.applyPalette();
    setLookAndFeel (&lookAndFeel);
}

void KavroEditor::setUpKnobs()
{
    trimAttachment = std::make_unique<juce::SliderParameterAttachment> (processor.trimParam, trimKnob, nullptr);
    trimKnob.onDoubleClick = [this]
    { showValueEntry(); };

    balanceAttachment = std::make_unique<juce::SliderParameterAttachment> (processor.balanceParam, balanceKnob, nullptr);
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
        knob->onValueChange = [this]
        { body.repaint(); };
}

void KavroEditor::setUpSwitches()
{
    for (auto* button : { &invLButton, &invRButton, &monoButton })
        button->setClickingTogglesState (true);

    invLAttachment = std::make_unique<juce::ButtonParameterAttachment> (processor.invLParam, invLButton, nullptr);
    invRAttachment = std::make_unique<juce::ButtonParameterAttachment> (processor.invRParam, invRButton, nullptr);
    monoAttachment = std::make_unique<juce::ButtonParameterAttachment> (processor.monoParam, monoButton, nullptr);

    langButton.onClick = [this]
    { toggleLanguage(); };

    tipsButton.setComponentID (ui::TipsWindow::tipsButtonId);
    tipsButton.getProperties().set ("dot", true);
    tipsButton.setToggleState (UserSettings::instance().tipsEnabled(), juce::dontSendNotification);
    tipsButton.onClick = [this]
    { toggleTips(); };

    aboutZone.onClick = [this]
    { showAbout(); };

    meter.onClick = [this]
    { resetMaximum(); };
    meter.levelsText = [this]
    { return meterTick.levelsText (oneChannel, processor.maxPeak.load()); };
}

void KavroEditor::addControls()
{
    // Tab runs through the controls in the order they are seen and stays in the window.
    body.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    for (const auto& control : controls)
    {
        body.addAndMakeVisible (control.component);
        control.component.setExplicitFocusOrder (control.focusOrder);

        // The framework's buttons take Return only; ours take Space too.
        if (dynamic_cast<juce::Button*> (&control.component) != nullptr)
            control.component.addKeyListener (&buttonKeys);
    }
}

void KavroEditor::restoreWindowSize()
{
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
}

//==============================================================================
void KavroEditor::paint (juce::Graphics& g)
{
    g.fillAll (ui::tema::colour (ColourRole::fondo));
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

    for (const auto& control : controls)
        control.component.setBounds (control.bounds);
}

//==============================================================================
void KavroEditor::paintBody (juce::Graphics& g)
{
    g.fillAll (ui::tema::colour (ColourRole::fondo));

    // The timer repaints only the meter column; every part skips itself outside the area
    // being painted, dials included.
    CanvasPaint::topBand (g, layout, emblem.get());
    CanvasPaint::trim (g, layout, processor.trimParam);
    CanvasPaint::balance (g, layout, processor.balanceParam, isOneChannel());

    if (g.clipRegionIntersects (layout.meterArea))
        paintMeter (g);

    CanvasPaint::footer (g, layout);
}

void KavroEditor::paintMeter (juce::Graphics& g)
{
    MeterView::paint (g, layout.meterAreas(), meterTick.shownPeakDb(), isOneChannel() ? 1 : 2, processor.maxPeak.load());
}

bool KavroEditor::isOneChannel() const
{
    return processor.getTotalNumInputChannels() == 1;
}

//==============================================================================
void KavroEditor::timerCallback()
{
    // A switch made in another editor of this process shows here within a tick.
    tipsButton.setToggleState (UserSettings::instance().tipsEnabled(), juce::dontSendNotification);

    if (ui::tema::generation() != lastSeenGeneration)
        refreshTheme();

    if (isOneChannel() != oneChannel)
        refreshTexts();

    meterTick.tick (processor.editorPeak);
    body.repaint (layout.meterArea);
}

void KavroEditor::parentHierarchyChanged()
{
    auto* window = getTopLevelComponent();
    windowKeys.follow (window == this ? nullptr : window);
}

void KavroEditor::mouseDown (const juce::MouseEvent& e)
{
    focusRing.show (false);
    valueEntry.closeAtPress (e, layout.trimValueArea.toFloat().contains (e.getEventRelativeTo (&body).position));
}

void KavroEditor::resetMaximum()
{
    processor.maxPeak.exchange (0.0f);
    body.repaint (layout.meterArea);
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
    oneChannel = isOneChannel();

    invLButton.setButtonText (FixedText::invLCaption (oneChannel));
    invRButton.setButtonText (FixedText::invRCaption());

    for (juce::Component* c : std::initializer_list<juce::Component*> { &invRButton, &monoButton, &balanceKnob })
        c->setEnabled (! oneChannel);

    invRButton.setAlpha (oneChannel ? CanvasPaint::dimmedAlpha : 1.0f);
    monoButton.setAlpha (oneChannel ? CanvasPaint::dimmedAlpha : 1.0f);

    if (const auto caption = text (Text::langCaption); caption != langButton.getButtonText())
        langButton.setButtonText (caption);

    // Names for screen readers, with the tip as the description.
    for (const auto& control : controls)
    {
        control.tooltipClient.setTooltip (text (control.tip));
        control.component.setTitle (control.titleText());
        control.component.setDescription (text (control.tip));
    }

    // The theme window follows, so that it never shows two languages at once.
    if (themeEditor != nullptr)
        themeEditor->refreshTexts();

    body.repaint();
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
    settings.setTipsEnabled (! settings.tipsEnabled());
    tipsButton.setToggleState (settings.tipsEnabled(), juce::dontSendNotification);
}

void KavroEditor::showValueEntry()
{
    valueEntry.open (layout.trimPlate);
}
