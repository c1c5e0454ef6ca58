// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "support/UiTestSupport.h"

#include "plugin/Texts.h"
#include "ui/TurquesaLookAndFeel.h"
#include "ui/tema/Editor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <vector>

namespace ui::tema
{
/** Reaches the theme editor's children and state the way the tests need them. */
class EditorTestAccess
{
public:
    explicit EditorTestAccess (Editor& e)
        : editor (e) {}

    const Theme& workingTheme() const { return editor.workingTheme; }
    Editor::Swatch& swatch (int i) { return editor.swatches[static_cast<size_t> (i)]; }
    juce::TextEditor& nameField() { return editor.nameField; }
    juce::TextButton& saveButton() { return editor.saveButton; }
    juce::TextButton& cancelButton() { return editor.cancelButton; }
    juce::TextButton& folderButton() { return editor.folderButton; }
    juce::Point<int> dragShift() const { return editor.dragShift; }
    juce::CallOutBox& openPicker (int role) { return editor.openPicker (role); }
    juce::Component* ringedControl() const { return editor.focusRing.ringedControl(); }

private:
    Editor& editor;
};
} // namespace ui::tema

namespace tematest
{
using namespace uitest;
namespace tema = ui::tema;
using ui::tema::EditorTestAccess;

inline juce::String utf8 (const char* s) { return juce::String::fromUTF8 (s); }

/** The order Tab visits the theme editor's controls in: down the left column of swatches, down
    the right one (role order), then the name field and the buttons from left to right. */
inline std::vector<juce::Component*> tabOrder (EditorTestAccess& a)
{
    std::vector<juce::Component*> order;

    for (int i = 0; i < numColourRoles; ++i)
        order.push_back (&a.swatch (i));

    for (juce::Component* c : { (juce::Component*) &a.nameField(), (juce::Component*) &a.folderButton(), (juce::Component*) &a.cancelButton(), (juce::Component*) &a.saveButton() })
        order.push_back (c);

    return order;
}

/** Writes a valid theme file into the themes folder. */
inline juce::File writeTheme (const juce::String& fileName, const Palette& p = distinctPalette(), const juce::String& name = "T")
{
    const auto file = themeFile (fileName);
    EXPECT_TRUE (tema::writeThemeFile ({ name, p }, file)) << fileName;
    return file;
}

inline juce::String storedChoice()
{
    return UserSettings::instance().openFile()->getValue (tema::chosenThemeKey, "<absent>");
}

inline void setEnglish (bool english)
{
    auto& s = UserSettings::instance();
    s.setLanguage (english ? Language::english : Language::spanish);
}

/** A component's picture, as it paints itself and its children. */
inline juce::Image picture (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** Runs the message loop until the condition holds or the time is up. */
inline bool pumpFor (int milliseconds, const std::function<bool()>& done = {})
{
    return pumpUntil (milliseconds, done);
}

/** Every component of a type that is on the desktop now. */
template <typename T>
std::vector<T*> onDesktop()
{
    std::vector<T*> found;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = dynamic_cast<T*> (desktop.getComponent (i)))
            found.push_back (c);

    return found;
}

/** The framework's popup menu windows on the desktop (their component name is "menu"). */
inline std::vector<juce::Component*> menuWindows()
{
    std::vector<juce::Component*> found;

    for (auto* c : onDesktop<juce::Component>())
        if (c->getName() == "menu" && c->isVisible())
            found.push_back (c);

    return found;
}

/** Puts a component on a look-and-feel for as long as this lives. */
struct ScopedLookAndFeel
{
    ScopedLookAndFeel (juce::Component& c, juce::LookAndFeel& lf)
        : component (c) { component.setLookAndFeel (&lf); }
    ~ScopedLookAndFeel() { component.setLookAndFeel (nullptr); }
    juce::Component& component;
};

inline juce::AlertWindow* modalAlert()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** The message box that is opening: the framework shows it at the next turn of the message
    loop. Null if none comes. */
inline juce::AlertWindow* waitForAlert()
{
    pumpUntil (2000, []
               { return modalAlert() != nullptr; });
    return modalAlert();
}

/** Picks the item of the open menu with the given result: moves the highlight down with the
    keyboard until that item is highlighted, then presses Return, as a user would. */
inline ::testing::AssertionResult pickMenuItem (const juce::PopupMenu& expected, int result)
{
    const auto windows = menuWindows();

    if (windows.size() != 1)
        return ::testing::AssertionFailure() << windows.size() << " menu windows open";

    int steps = 0;
    bool found = false;

    for (juce::PopupMenu::MenuItemIterator it (expected); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator || item.isSectionHeader || ! item.isEnabled)
            continue;

        ++steps;

        if (item.itemID == result)
        {
            found = true;
            break;
        }
    }

    if (! found)
        return ::testing::AssertionFailure() << "no item " << result;

    auto* window = windows.front();

    for (int i = 0; i < steps; ++i)
        window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    return ::testing::AssertionSuccess();
}

/** A stand-in for the plug-in's editor: a framework plug-in editor of a KAVRO processor. */
struct PluginEditor : juce::AudioProcessorEditor
{
    explicit PluginEditor (juce::AudioProcessor& p)
        : juce::AudioProcessorEditor (p) { setSize (500, 300); }
};

/** Keeps the X libraries that the framework loads mapped until the process ends. The
    framework unloads them when it shuts down, which is before the leak checker of sanitizer
    builds looks; the libraries' own caches (locale data and the like) would then be reported
    as leaked by this process. */
inline void keepXLibrariesLoaded()
{
    for (const char* name : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrandr.so.2", "libXrender.so.1" })
        dlopen (name, RTLD_NOW | RTLD_NODELETE);
}

/** Fixture of every test here: a fresh user (no settings, no themes, Turquesa at generation
    0) and a display. Whatever a test leaves open (message boxes, call-out boxes, menus) is
    closed and deleted before the next one starts. */
class TemaTest : public FreshUser
{
protected:
    void SetUp() override
    {
        FreshUser::SetUp();

        if (std::getenv ("DISPLAY") == nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display: ctest runs these tests under xvfb-run";

        keepXLibrariesLoaded();
        prepareBareXServer();
        setUpOnDisplay();
    }

    /** What a fixture sets up once the display is there; never called for a test that skips. */
    virtual void setUpOnDisplay() {}

    void TearDown() override
    {
        closeEverything();
        FreshUser::TearDown();
    }

    /** Closes every modal box and menu and lets the framework delete them. */
    static void closeEverything()
    {
        // Twice: a box that was about to open when the first round ran opens meanwhile.
        for (int round = 0; round < 2; ++round)
        {
            pumpFor (30);
            juce::PopupMenu::dismissAllActiveMenus();
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pumpFor (2000, []
                     { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0 && menuWindows().empty(); });
        }
    }
};
/** An anchor on the desktop, drawn by the plug-in's look-and-feel, as the title zone is. */
struct AnchorWindow
{
    AnchorWindow()
    {
        window.setLookAndFeel (&lookAndFeel);
        window.setBounds (200, 150, 500, 300);
        anchor->setBounds (0, 0, 132, 48);
        window.addAndMakeVisible (*anchor);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~AnchorWindow()
    {
        anchor.reset();
        window.setLookAndFeel (nullptr);
    }

    ui::TurquesaLookAndFeel lookAndFeel;
    juce::Component window;
    std::unique_ptr<juce::Component> anchor = std::make_unique<juce::Component>();
};
} // namespace tematest
