// SPDX-License-Identifier: AGPL-3.0-or-later
#include "SessionState.h"

#include "Identity.h"
#include "NumberReading.h"
#include "StateBlob.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace
{
const juce::Identifier uiWKey { "uiW" };
const juce::Identifier uiHKey { "uiH" };
const juce::Identifier idKey { "id" }, valueKey { "value" };

/** Calls fn with each child of the state that names the parameter, in the tree's order. */
template <typename Fn>
void forEachChildNaming (const juce::ValueTree& state, const juce::RangedAudioParameter& param, Fn&& fn)
{
    for (auto child : state)
        if (child.getProperty (idKey).toString() == param.getParameterID())
            fn (child);
}

/** Calls fn with each of the processor's parameters. */
template <typename Fn>
void forEachParameter (const juce::AudioProcessor& processor, Fn&& fn)
{
    for (auto* p : processor.getParameters())
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
            fn (*param);
}

/** A stored editor size as the framework reads an integer (leading space, a sign, the digits
    up to the first other character), if it lies in 1 … maxStoredSize. The framework's own
    reading wraps at 32 bits, so "4294967396" would come back as 100: any number outside the
    range is refused, however many digits it has. */
std::optional<int> readStoredSize (const juce::String& text)
{
    auto p = text.getCharPointer();
    p.incrementToEndOfWhitespace();
    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;
    bool anyDigit = false;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        anyDigit = true;
        value = juce::jmin<juce::int64> (value * 10 + (*p - '0'), SessionState::maxStoredSize + 1);
    }

    if (! anyDigit || negative || value < 1 || value > SessionState::maxStoredSize)
        return std::nullopt;

    return static_cast<int> (value);
}

/** A damaged blob may repeat an attribute. The tree keeps every copy: lookups (the parameters'
    own among them) read the first, but a save writes the last, so what was heard and what is
    saved would differ. Only the first copy is kept, here and in every child. */
void keepFirstOfRepeatedProperties (juce::ValueTree& tree)
{
    std::vector<std::pair<juce::Identifier, juce::var>> first;
    bool repeated = false;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);

        if (std::any_of (first.begin(), first.end(), [&] (const auto& p)
                         { return p.first == name; }))
            repeated = true;
        else
            first.emplace_back (name, tree.getProperty (name));
    }

    if (repeated)
    {
        tree.removeAllProperties (nullptr);

        for (const auto& [name, value] : first)
            tree.setProperty (name, value, nullptr);
    }

    for (auto child : tree)
        keepFirstOfRepeatedProperties (child);
}

/** The value the tree gives a parameter from the restored state: that of the last child that
    names it, or the default for a child without one; nothing if no child names it. */
std::optional<float> lastValueFor (const juce::ValueTree& state, const juce::RangedAudioParameter& param)
{
    std::optional<float> value;
    forEachChildNaming (state, param, [&] (const juce::ValueTree& child)
                        { value = child.hasProperty (valueKey) ? static_cast<float> (child.getProperty (valueKey))
                                                               : param.convertFrom0to1 (param.getDefaultValue()); });
    return value;
}

/** The framework reads a child's value text again: it is handed only a finite number whose
    exponent its reader can hold. Anything else keeps the parameter's current value. */
void makeValueReadable (juce::ValueTree child, float current)
{
    if (! child.hasProperty (valueKey))
        return;

    const auto text = child.getProperty (valueKey).toString();
    const auto readable = withShortExponent (text);

    // An empty value reads as 0 to the framework; it keeps the current value instead, written
    // as a number so that the next save does not echo the empty text.
    if (text.trim().isEmpty() || ! std::isfinite (readable.getDoubleValue()))
        child.setProperty (valueKey, current, nullptr);
    else if (readable != text)
        child.setProperty (valueKey, readable, nullptr);
}
} // namespace

SessionState::SessionState (juce::AudioProcessorValueTreeState& tree, std::atomic<int>& storedWidth, std::atomic<int>& storedHeight)
    : parameters (tree)
    , width (storedWidth)
    , height (storedHeight)
{
}

void SessionState::save (juce::MemoryBlock& destData) const
{
    auto state = parameters.copyState();
    writeHeldValues (state);
    const auto xml = state.createXml();

    if (xml == nullptr)
        return;

    const int w = width.load();
    const int h = height.load();

    if (w > 0 && h > 0)
    {
        xml->setAttribute (uiWKey, w);
        xml->setAttribute (uiHKey, h);
    }

    juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void SessionState::restore (const void* data, int sizeInBytes)
{
    const auto xml = StateBlob::parse (data, sizeInBytes);

    // The tree's type is the constant it was made with; reading it needs no lock.
    if (xml == nullptr || ! xml->hasTagName (Identity::stateType))
        return;

    restoreSize (*xml);

    auto state = juce::ValueTree::fromXml (*xml);
    keepFirstOfRepeatedProperties (state);

    // The size lives in width and height only. Left in the tree, a stale or rejected size
    // would be written back by the next save even when no size is stored.
    state.removeProperty (uiWKey, nullptr);
    state.removeProperty (uiHKey, nullptr);
    keepParametersMissingOrUnreadableIn (state);
    parameters.replaceState (state);
    holdRestoredValues (parameters.copyState());
}

void SessionState::restoreSize (const juce::XmlElement& xml)
{
    if (! xml.hasAttribute (uiWKey.toString()) || ! xml.hasAttribute (uiHKey.toString()))
        return;

    const auto h = readStoredSize (xml.getStringAttribute (uiHKey));
    const auto w = readStoredSize (xml.getStringAttribute (uiWKey));

    if (w && h)
    {
        width.store (*w);
        height.store (*h);
    }
}

void SessionState::writeHeldValues (juce::ValueTree& state) const
{
    // The tree learns of a parameter's value through the parameter's listeners, and a host
    // may set a value without telling them at once (the LV2 wrapper tells them later, off the
    // audio thread). The state saved is the value each parameter holds, as the tree would
    // write it.
    forEachParameter (parameters.processor, [&] (const juce::RangedAudioParameter& param)
                      {
        const auto held = param.convertFrom0to1 (param.getValue());
        forEachChildNaming (state, param, [held] (juce::ValueTree child)
                            { child.setProperty (valueKey, held, nullptr); }); });
}

void SessionState::holdRestoredValues (const juce::ValueTree& state)
{
    // The tree passes a restored value on to its parameter only when it differs from the last
    // value the tree itself saw, and a host may have set the parameter since without the tree
    // hearing of it yet. After a restore every parameter holds what the state holds: the last
    // child that names it, as the tree applies them.
    forEachParameter (parameters.processor, [&] (juce::RangedAudioParameter& param)
                      {
        if (const auto restored = lastValueFor (state, param))
        {
            const auto target = param.convertTo0to1 (*restored);

            if (param.convertFrom0to1 (param.getValue()) != param.convertFrom0to1 (target))
                param.setValueNotifyingHost (target);
        } });
}

void SessionState::keepParametersMissingOrUnreadableIn (juce::ValueTree& state) const
{
    // The framework would set a parameter that has no child in the restored state to its
    // default. A session saved before a parameter existed, or a partial state, should leave
    // that parameter where it is, so give it a child holding its current value. A value that
    // reads as no finite number (a damaged session's "nan") would reach the parameter as NaN
    // and the audio with it: such a parameter keeps its current value too.
    static const juce::Identifier paramType { "PARAM" };

    forEachParameter (parameters.processor, [&] (const juce::RangedAudioParameter& param)
                      {
        const auto current = param.convertFrom0to1 (param.getValue());
        bool named = false;

        // The framework applies every child that names the parameter, in order and whatever
        // its type: each of them must be readable.
        forEachChildNaming (state, param, [&] (juce::ValueTree child)
                            {
            named = true;
            makeValueReadable (child, current); });

        if (! named)
        {
            juce::ValueTree child { paramType };
            child.setProperty (idKey, param.getParameterID(), nullptr);
            child.setProperty (valueKey, current, nullptr);
            state.appendChild (child, nullptr);
        } });
}
