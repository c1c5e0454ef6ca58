// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "ui/FocusRingTracker.h"
#include "ui/PressZone.h"
#include "ui/tema/Palette.h"
#include "ui/tema/ThemeFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>

class UserSettings;

namespace ui
{
class ButtonPressKeys;
}

namespace ui::tema
{
/** The theme editor: a 440 × 300 panel with one swatch per colour role, a name field and the
    SAVE, CANCEL and FOLDER buttons. Every colour picked goes live into the current palette at
    once (without a new generation), so the plug-in recolours while the user chooses; saving
    writes, remembers and applies a theme file, cancelling restores the remembered theme.

    The panel sits in the bottom-right corner of the component (10 pixels in) and can be
    dragged; outside the panel the component lets clicks through. In the theme window the
    component is exactly as large as the panel.

    By keyboard, Tab runs through the swatches (role order), the name field and the buttons;
    Space or Return on a swatch opens its picker. While the focus is moved by keys, a ring in
    the accent colour marks the focused swatch or button.

    Message thread only. onClose destroys this object: save and cancel call it last, through a
    local copy, and touch nothing afterwards.
*/
class Editor : public juce::Component
{
public:
    /** Panel size. */
    static constexpr int panelWidth = 440;
    static constexpr int panelHeight = 300;

    explicit Editor (UserSettings& settingsToUse);
    ~Editor() override;

    /** Gives a role its colour (alpha forced to 0xFF) and puts it live into the current
        palette; then onChange. Role indexes outside 0 … 7 are ignored. */
    void setRoleColour (int role, juce::Colour colour);

    /** Writes the theme under the typed name (or the default name) into the themes folder,
        applies and remembers it, then onClose; true. On failure shows a message box, keeps
        the editor and its colours and returns false. */
    bool save();

    /** Restores the remembered theme, then onClose. */
    void cancel();

    /** Puts the button captions, the names for screen readers and the picker's slider labels
        in the current language. The name field keeps what it holds. */
    void refreshTexts();

    /** Called after each live colour change. */
    std::function<void()> onChange;

    /** Called when the editor is done (saved or cancelled); it may destroy the editor. */
    std::function<void()> onClose;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paintOverChildren (juce::Graphics& g) override;

    /** Any key shows the focus ring (the focus is then being moved by keyboard); no key is
        taken, so Escape goes on to the window. */
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Where the panel lies in a component of the given size, after a drag of dragShift: the
        bottom-right corner 10 pixels in, moved by the shift and kept inside the component. */
    static juce::Rectangle<int> panelBounds (int width, int height, juce::Point<int> dragShift);

    /** A colour role's sample: a rounded rectangle in swatchColour that opens the picker. */
    class Swatch : public ui::PressZone
    {
    public:
        Swatch();
        ~Swatch() override;

        void paint (juce::Graphics& g) override;
        void mouseUp (const juce::MouseEvent& e) override;

        /** A button for screen readers, titled with its role's name (set by the editor), whose
            value is the colour as "#RRGGBB" and whose press action is onClick. */
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        /** The colour as a screen reader reads it: "#" and six hexadecimal digits RRGGBB. */
        juce::String colourText() const;

        juce::Colour swatchColour { 0x00000000u };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Swatch)
    };

    /** The colour picker of a swatch: reports every colour change through onColour while the
        user drags. No alpha slider: the colours it reports are opaque. */
    class LivePicker : public juce::ColourSelector
        , public juce::ChangeListener
    {
    public:
        LivePicker();
        ~LivePicker() override;

        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

        /** Names the red, green and blue (and alpha) sliders in the language given; the
            framework paints each slider's name as its label. */
        void nameSliders (Language language);

        std::function<void (juce::Colour)> onColour;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LivePicker)
    };

private:
    friend class EditorTestAccess;

    /** Opens the picker for a role in a call-out box pointing at its swatch. */
    juce::CallOutBox& openPicker (int role);

    void setSaveButtonColour();
    void colourNameText();
    juce::Rectangle<int> panelBounds() const;
    static ui::ButtonPressKeys& buttonKeys();

    /** Hides the focus ring at a press on any of the editor's children. */
    struct PressHidesRing : juce::MouseListener
    {
        explicit PressHidesRing (Editor& e)
            : editor (e) {}
        void mouseDown (const juce::MouseEvent&) override { editor.focusRing.show (false); }
        Editor& editor;
    };

    UserSettings& settings;
    Theme workingTheme;
    std::array<Swatch, numColourRoles> swatches;
    juce::TextEditor nameField;
    juce::TextButton saveButton, cancelButton, folderButton;
    juce::Point<int> dragShift, dragStart;
    juce::Component::SafePointer<LivePicker> openedPicker;
    PressHidesRing pressHidesRing { *this };

    // The name field shows its own outline.
    ui::FocusRingTracker focusRing { *this, nameField };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace ui::tema
