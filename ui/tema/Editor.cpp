// SPDX-License-Identifier: AGPL-3.0-or-later
#include "Editor.h"

#include "plugin/Texts.h"
#include "plugin/UserSettings.h"
#include "ui/AlertLook.h"
#include "ui/BoldFont.h"
#include "ui/ButtonPressKeys.h"
#include "ui/FocusRing.h"
#include "ui/PlainTextFilter.h"

namespace ui::tema
{
namespace
{
    // Lets the user recolour a theme with live preview. A colour travels from the picker in its
    // call-out box through onColour to setRoleColour, which stores it in workingTheme and the
    // swatch, installs the palette and then tells the owner through onChange. The theme is written
    // to its file only in save(), while cancel() brings the chosen theme back; both finish by
    // calling onClose, which destroys the editor, so no member may be used after it. Painting and
    // layout share panelBounds, so a drag moves both together.
    constexpr int swatchWidth = 44, swatchHeight = 26;

    /** A swatch's place in panel coordinates: two columns of four, in role order. */
    juce::Rectangle<int> swatchArea (int role)
    {
        // Role 5 gives column 5 / 4 = 1 and row 5 % 4 = 1, so its swatch sits at x = 230, y = 86.
        return { 20 + (role / 4) * 210, 50 + (role % 4) * 36, swatchWidth, swatchHeight };
    }

    void drawLeft (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> box)
    {
        g.drawText (s, box.toFloat(), juce::Justification::centredLeft, true);
    }
} // namespace

//==============================================================================
Editor::Editor (UserSettings& settingsToUse)
    : settings (settingsToUse), workingTheme (themeFromCurrent())
{
    const auto language = settings.language();

    for (int i = 0; i < numColourRoles; ++i)
    {
        auto& swatch = swatches[static_cast<size_t> (i)];
        swatch.swatchColour = workingTheme.colours.colours[static_cast<size_t> (i)];
        // The index is captured by value, as the loop variable is gone when the click comes. The
        // plain this is enough because the swatch is a member of the editor.
        swatch.onClick = [this, i]
        { openPicker (i); };
        swatch.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (swatch);
    }

    // The font first: text keeps the font it was put in with. A name from a long file name
    // is cut to what the field lets a user type, and shown from its start.
    nameField.setFont (boldFont (13.0f));
    nameField.setText ((workingTheme.name.isNotEmpty() ? workingTheme.name : text (Text::defaultThemeName, language))
                           .substring (0, maxThemeNameLength),
                       juce::dontSendNotification);
    nameField.setCaretPosition (0);
    colourNameText();
    // The field takes ownership of the filter. The filter sees only what the user enters, which is
    // why the text put in above had to be cut separately.
    nameField.setInputFilter (new ui::PlainTextFilter (maxThemeNameLength), true);
    // Escape goes on to the window, which closes as its close button does.
    nameField.setEscapeAndReturnKeysConsumed (false);
    addAndMakeVisible (nameField);

    setSaveButtonColour();

    saveButton.onClick = [this]
    { save(); };
    cancelButton.onClick = [this]
    { cancel(); };
    folderButton.onClick = []
    { openThemesFolder(); };

    addAndMakeVisible (saveButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (folderButton);

    // Tab runs through the swatches in role order (down the left column, then the right),
    // then the name field and the buttons from left to right, and stays in the panel.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    // Numbers start at 1, because the framework takes 0 to mean that no explicit order is set.
    int focusOrder = 0;

    for (auto& swatch : swatches)
        swatch.setExplicitFocusOrder (++focusOrder);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &nameField, &folderButton, &cancelButton, &saveButton })
        c->setExplicitFocusOrder (++focusOrder);

    for (auto* button : { &saveButton, &cancelButton, &folderButton })
        button->addKeyListener (&buttonKeys());

    // The second argument also brings in the mouse events of nested children, so a press on a
    // control is noticed as well as one on the panel.
    addMouseListener (&pressHidesRing, true);

    refreshTexts();
}

Editor::~Editor()
{
    removeMouseListener (&pressHidesRing);

    // The buttons are members and still exist here; the shared listener is static and outlives
    // them.
    for (auto* button : { &saveButton, &cancelButton, &folderButton })
        button->removeKeyListener (&buttonKeys());
}

ui::ButtonPressKeys& Editor::buttonKeys()
{
    // Stateless: one serves the buttons of every theme editor.
    static ui::ButtonPressKeys keys;
    return keys;
}

void Editor::refreshTexts()
{
    const auto language = settings.language();

    // Captions are replaced (and repainted) only when the language has changed.
    const auto caption = [] (juce::Button& button, const juce::String& newCaption)
    {
        if (button.getButtonText() != newCaption)
            button.setButtonText (newCaption);
    };

    caption (saveButton, text (Text::themeSave, language));
    caption (cancelButton, text (Text::themeCancel, language));
    caption (folderButton, text (Text::themeFolder, language));

    // Titles are what a screen reader announces. The visible texts are drawn by paint, so they
    // need the repaint at the end instead.
    setTitle (text (Text::themeEditorTitle, language));
    nameField.setTitle (text (Text::themeNameCaption, language));

    for (int i = 0; i < numColourRoles; ++i)
        swatches[static_cast<size_t> (i)].setTitle (colourRoleLabel (allColourRoles[static_cast<size_t> (i)], language));

    // Empty once the call-out box has deleted its picker, so there is something to rename only
    // while one is open.
    if (auto* picker = openedPicker.getComponent())
        picker->nameSliders (language);

    repaint();
}

//==============================================================================
void Editor::setRoleColour (int role, juce::Colour colour)
{
    // An index outside the roles is ignored, as it would reach past both arrays below.
    if (role < 0 || role >= numColourRoles)
        return;

    // Whatever alpha arrives, the theme stores an opaque colour: 0x80336699 becomes 0xff336699.
    const auto opaque = colour.withAlpha (static_cast<juce::uint8> (0xff));
    const auto index = static_cast<size_t> (role);
    workingTheme.colours.colours[index] = opaque;
    swatches[index].swatchColour = opaque;

    // The palette has to be installed before colourNameText, which reads the text colour from it.
    // onChange comes after both, when the editor itself is up to date.
    setPalette (workingTheme.colours);
    setSaveButtonColour();
    colourNameText();

    if (onChange)
        onChange();

    repaint();
}

void Editor::colourNameText()
{
    // Text keeps the colour it was put in with; the name was put in before this panel had the
    // plug-in's look, and the text colour can change while the panel is open.
    nameField.applyColourToAllText (colour (ColourRole::texto));
}

bool Editor::save()
{
    const auto language = settings.language();

    auto name = sanitiseThemeName (nameField.getText());

    // Sanitising can leave nothing, for example of an empty field; the default name then keeps the
    // file from being nameless.
    if (name.isEmpty())
        name = text (Text::defaultThemeName, language);

    // Set before writing, so that the theme handed to writeThemeFile carries the name its file is
    // chosen by.
    workingTheme.name = name;

    // The sanitised name cannot leave the themes folder; themeFileForName checks that again.
    const auto file = themeFileForName (name);

    // The file is applied only if writing it succeeded. If either step fails, the panel stays open
    // with its colours, so the user can try again.
    if (writeThemeFile (workingTheme, file) && applyThemeFile (settings, file))
    {
        // A local copy: the callback destroys this editor.
        const auto close = onClose;

        if (close)
            close();

        return true;
    }

    // Returns at once, without waiting for the user to dismiss the message; no callback is needed
    // for the answer.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions::makeOptionsOk (juce::MessageBoxIconType::WarningIcon,
                                                                          text (Text::saveFailedTitle, language),
                                                                          text (Text::saveFailedMessage, language)),
                                  static_cast<juce::ModalComponentManager::Callback*> (nullptr));
    adoptLookAndFeel (*this);
    return false;
}

void Editor::cancel()
{
    // The picker's changes are already in the live palette, so closing alone would not undo them.
    // This comes before the callback because settings is a member of the editor.
    restoreChosenTheme (settings);

    // A local copy: the callback destroys this editor.
    const auto close = onClose;

    if (close)
        close();
}

//==============================================================================
juce::Rectangle<int> Editor::panelBounds (int width, int height, juce::Point<int> shift)
{
    const int pw = juce::jmin (width, panelWidth);
    const int ph = juce::jmin (height, panelHeight);

    // Without a shift, the panel's right and bottom edges lie 10 pixels inside the component's:
    // for a width of at least 20, bx is width - panelWidth - 10 + shift.x.
    const int bx = shift.x + juce::jmax (0, width - 20) - (panelWidth - 10);
    const int by = shift.y + juce::jmax (0, height - 20) - (panelHeight - 10);

    // Keeps the panel inside the component however far it is dragged. A shift of 30 to the right
    // asks for width - panelWidth + 20 and gets width - panelWidth; a component smaller than the
    // panel gives 0.
    const int px = bx < 0 ? 0 : juce::jmin (bx, juce::jmax (0, width - panelWidth));
    const int py = by < 0 ? 0 : juce::jmin (by, juce::jmax (0, height - panelHeight));

    return { px, py, pw, ph };
}

juce::Rectangle<int> Editor::panelBounds() const
{
    return panelBounds (getWidth(), getHeight(), dragShift);
}

void Editor::paint (juce::Graphics& g)
{
    const auto language = settings.language();
    const auto panel = panelBounds();
    const auto origin = panel.getPosition();

    g.setColour (colour (ColourRole::panel));
    g.fillRoundedRectangle (panel.toFloat(), 6.0f);

    g.setColour (colour (ColourRole::placa));
    // Half-pixel coordinates centre the 1 pixel line on whole pixels, so it stays sharp on the
    // straight sides.
    g.drawRoundedRectangle ({ (float) panel.getX() + 0.5f, (float) panel.getY() + 0.5f, (float) juce::jmax (0, panel.getWidth() - 1), (float) juce::jmax (0, panel.getHeight() - 1) },
                            6.0f,
                            1.0f);

    g.setColour (colour (ColourRole::texto));
    g.setFont (boldFont (15.0f));
    drawLeft (g, text (Text::themeEditorTitle, language), juce::Rectangle<int> (20, 14, 300, 20) + origin);

    g.setColour (colour (ColourRole::rotulos));
    g.setFont (boldFont (11.0f));

    for (int i = 0; i < numColourRoles; ++i)
    {
        // These bounds come from resized and already include the panel's origin, so the labels
        // must not add it again as the other texts do.
        const auto swatch = swatches[static_cast<size_t> (i)].getBounds();
        drawLeft (g, colourRoleLabel (allColourRoles[static_cast<size_t> (i)], settings.language()), { swatch.getRight() + 10, swatch.getY(), 140, swatch.getHeight() });
    }

    drawLeft (g, text (Text::themeNameCaption, language), juce::Rectangle<int> (20, 206, 80, 24) + origin);

    g.setFont (boldFont (10.0f));
    drawLeft (g, text (Text::themeNote, language), juce::Rectangle<int> (100, 232, 320, 16) + origin);
}

void Editor::resized()
{
    const auto panel = panelBounds();
    const auto origin = panel.getPosition();
    const int pw = panel.getWidth(), ph = panel.getHeight();

    for (int i = 0; i < numColourRoles; ++i)
        swatches[static_cast<size_t> (i)].setBounds (swatchArea (i) + origin);

    // The same row (206, height 24) as the caption that paint draws beside it; move the two
    // together.
    nameField.setBounds (juce::Rectangle<int> (100, 206, 320, 24) + origin);
    // The buttons are placed from the panel's bottom right corner: each is 84 wide, with 6 between
    // them (pw - 284 + 84 + 6 = pw - 194), and the last ends 20 before the edge.
    folderButton.setBounds (juce::Rectangle<int> (pw - 284, ph - 44, 84, 26) + origin);
    cancelButton.setBounds (juce::Rectangle<int> (pw - 194, ph - 44, 84, 26) + origin);
    saveButton.setBounds (juce::Rectangle<int> (pw - 104, ph - 44, 84, 26) + origin);
}

void Editor::mouseDown (const juce::MouseEvent&)
{
    dragStart = dragShift;
    focusRing.show (false);
}

void Editor::mouseDrag (const juce::MouseEvent& e)
{
    // Measured from where the press began, not from the previous event, so rounding errors do not
    // add up. The component itself stays put while the panel moves in it, so both positions share
    // one origin.
    dragShift = dragStart + juce::Point<int> (juce::roundToInt (e.position.x - e.mouseDownPosition.x), juce::roundToInt (e.position.y - e.mouseDownPosition.y));
    // Moves the child controls; the frame and the texts belong to paint and need the repaint.
    resized();
    repaint();
}

bool Editor::hitTest (int x, int y)
{
    // Only the panel takes the mouse, so clicks in the rest of the component reach what lies
    // behind it.
    return panelBounds().contains (x, y);
}

void Editor::paintOverChildren (juce::Graphics& g)
{
    // The ring lies 2 pixels outside the control, where the control's own painting would be
    // clipped, so the editor paints it, and does so after the children so that none covers it.
    if (auto* control = focusRing.ringedControl())
        ui::paintFocusRing (g, control->getBounds().toFloat().expanded (2.0f));
}

bool Editor::keyPressed (const juce::KeyPress&)
{
    focusRing.show (true);
    // The key is only noticed, not used up, so that Escape and others travel on to the window.
    return false;
}

bool Editor::keyStateChanged (bool isKeyDown)
{
    // Releasing a key changes nothing; otherwise letting go of one held during a mouse press would
    // bring the ring back.
    if (isKeyDown)
        focusRing.show (true);

    return false;
}

std::unique_ptr<juce::AccessibilityHandler> Editor::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

//==============================================================================
juce::CallOutBox& Editor::openPicker (int role)
{
    const auto index = static_cast<size_t> (role);

    auto picker = std::make_unique<LivePicker>();
    // Set silently and before onColour exists, so that merely opening the picker does not count as
    // a change to the theme.
    picker->setCurrentColour (workingTheme.colours.colours[index], juce::dontSendNotification);
    picker->setSize (260, 300);
    picker->nameSliders (settings.language());
    // Taken before the picker is moved into the call-out box, which owns it from then on; this
    // pointer clears itself when the picker is deleted.
    openedPicker = picker.get();

    // The call-out box may outlive this editor; from then on its colours go nowhere.
    picker->onColour = [safeThis = juce::Component::SafePointer<Editor> (this), role] (juce::Colour c)
    {
        if (auto* editor = safeThis.getComponent())
            editor->setRoleColour (role, c);
    };

    // With no parent component the box goes on the desktop, which is why the swatch's area is
    // given in screen coordinates.
    return juce::CallOutBox::launchAsynchronously (std::move (picker), swatches[index].getScreenBounds(), nullptr);
}

void Editor::setSaveButtonColour()
{
    // Read by the plug-in's look-and-feel as the caption colour.
    saveButton.getProperties().set ("colour", workingTheme.colours[ColourRole::acento].toString());
}

//==============================================================================
Editor::Swatch::Swatch()
{
    // The outline follows the mouse.
    setRepaintsOnMouseActivity (true);
    // Without the focus, the swatch would never receive the Space and Return that its base class
    // handles.
    setWantsKeyboardFocus (true);
}

Editor::Swatch::~Swatch() = default;

void Editor::Swatch::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> r (1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2), (float) juce::jmax (0, getHeight() - 2));

    g.setColour (swatchColour);
    g.fillRoundedRectangle (r, 3.0f);

    g.setColour (colour (ColourRole::texto).withAlpha (isMouseOver (false) ? 0.9f : 0.35f));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
}

void Editor::Swatch::mouseUp (const juce::MouseEvent& e)
{
    // Releasing the button outside the swatch presses nothing, so the user can still back out of a
    // click.
    if (getLocalBounds().toFloat().contains (e.position))
        press();
}

juce::String Editor::Swatch::colourText() const
{
    // The alpha is left out, as theme colours are opaque: 0xff336699 reads "#336699".
    return "#" + swatchColour.toDisplayString (false);
}

std::unique_ptr<juce::AccessibilityHandler> Editor::Swatch::createAccessibilityHandler()
{
    // Lets a screen reader read the colour as the button's value. It asks the swatch at each
    // query, so a live change needs no update here; editing is left to the picker.
    struct ColourValue : juce::AccessibilityTextValueInterface
    {
        explicit ColourValue (Swatch& s)
            : swatch (s) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return swatch.colourText(); }
        void setValueAsString (const juce::String&) override {}
        Swatch& swatch;
    };

    return makeAccessibilityHandler (juce::AccessibilityRole::button, juce::AccessibilityHandler::Interfaces { std::make_unique<ColourValue> (*this) });
}

//==============================================================================
Editor::LivePicker::LivePicker()
    : juce::ColourSelector (juce::ColourSelector::showColourAtTop | juce::ColourSelector::editableColour
                            | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace)
{
    // The selector broadcasts its own changes, so it listens to itself to pass them on through
    // onColour.
    addChangeListener (this);
}

Editor::LivePicker::~LivePicker()
{
    removeChangeListener (this);
}

void Editor::LivePicker::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (onColour)
        onColour (getCurrentColour());
}

void Editor::LivePicker::nameSliders (Language language)
{
    // The framework makes the red, green, blue and alpha sliders in that order.
    const Text names[] = { Text::pickerRed, Text::pickerGreen, Text::pickerBlue, Text::pickerAlpha };
    // Counts the sliders found, not the children, since the selector has other child components as
    // well.
    size_t next = 0;

    for (auto* child : getChildren())
    {
        if (dynamic_cast<juce::Slider*> (child) == nullptr || next == std::size (names))
            continue;

        const auto name = text (names[next++], language);
        // The selector paints a slider's name as its caption, hence the repaint below; the title
        // is for screen readers.
        child->setName (name);
        child->setTitle (name);
    }

    repaint();
}
} // namespace ui::tema
