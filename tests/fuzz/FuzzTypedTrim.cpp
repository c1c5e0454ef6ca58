// SPDX-License-Identifier: AGPL-3.0-or-later
// Whatever a user types into the editor's trim field, committed as the Return key commits it:
// the trim stays a legal value of its range, text that is not a number changes nothing, and a
// number sets the nearest legal value.
#include "FuzzSupport.h"
#include "editor/KavroEditor.h"
#include "editor/TypedTrim.h"
#include "editor/ValueEntry.h"
#include "plugin/KavroAudioProcessor.h"
#include "ui/PlainTextFilter.h"

#include <cmath>

namespace
{
using fuzzsupport::require;

KavroAudioProcessor* processor = nullptr;
KavroEditor* editor = nullptr;
ValueEntry* field = nullptr;

ValueEntry* findValueEntry (juce::Component& c)
{
    if (auto* t = dynamic_cast<ValueEntry*> (&c))
        return t;

    for (auto* child : c.getChildren())
        if (auto* t = findValueEntry (*child))
            return t;

    return nullptr;
}

void typeAndCommit (const juce::String& text)
{
    auto& trim = processor->trimParam;

    // Start each input from a value no typed number snaps to by accident.
    trim.setValueNotifyingHost (trim.convertTo0to1 (7.77f));
    const float before = trim.get();

    // Pasted over the selected value, as a user would: through the field's input filter.
    editor->showValueEntry();
    field->selectAll();
    field->insertTextAtCaret (text);
    require (! ui::PlainTextFilter::containsControlCharacter (field->getText()), "no control character in the field");

    const auto parsed = parseTypedTrim (field->getText());
    require (! parsed || ! std::isnan (*parsed), "no NaN is ever read");
    field->commit();

    const float after = trim.get();
    require (std::isfinite (after) && after >= -24.0f && after <= 24.0f, "trim within its range");

    if (! parsed)
    {
        require (after == before, "text that is not a number leaves the trim alone");
    }
    else
    {
        const double limited = juce::jlimit (-24.0, 24.0, *parsed);
        require (std::abs (after - limited) <= 0.005 + 1.0e-4, "the nearest legal value is set");
        require (std::abs (after * 100.0f - std::round (after * 100.0f)) < 1.0e-2f, "a value on the 0.01 dB grid");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::start();

    // The editor as a host opens it, never on a screen.
    processor = new KavroAudioProcessor();
    editor = dynamic_cast<KavroEditor*> (processor->createEditorIfNeeded());
    fuzzsupport::require (editor != nullptr, "the processor makes its editor");
    editor->showValueEntry();
    field = findValueEntry (*editor);
    fuzzsupport::require (field != nullptr, "the editor has its value field");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return fuzzsupport::onText (data, size, typeAndCommit);
}
