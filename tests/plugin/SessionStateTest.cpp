// SPDX-License-Identifier: AGPL-3.0-or-later
#include "plugin/KavroAudioProcessor.h"
#include "plugin/SafeXml.h"
#include "plugin/StateBlob.h"
#include "support/StateBlobText.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <initializer_list>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
juce::MemoryBlock saveState (KavroAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (KavroAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

using testsupport::blobFromText;

void setPlain (juce::RangedAudioParameter* p, float v)
{
    p->setValueNotifyingHost (p->convertTo0to1 (v));
}

float plain (juce::RangedAudioParameter* p)
{
    return p->convertFrom0to1 (p->getValue());
}

/** An instance with every parameter away from its default and a stored size. */
struct NonDefaultInstance
{
    NonDefaultInstance()
    {
        setPlain (&p.trimParam, -7.25f);
        setPlain (&p.invLParam, 1.0f);
        setPlain (&p.invRParam, 0.0f);
        setPlain (&p.monoParam, 1.0f);
        setPlain (&p.balanceParam, 42.0f);
        p.uiW = 700;
        p.uiH = 420;
    }

    KavroAudioProcessor p;
};

/** The parameters' values in host order: trim, invL, invR, mono, balance. */
using Values = std::array<float, 5>;

/** Everything the state can change, to check that a blob changed nothing. */
struct Snapshot
{
    explicit Snapshot (KavroAudioProcessor& p)
        : values { plain (&p.trimParam), plain (&p.invLParam), plain (&p.invRParam), plain (&p.monoParam), plain (&p.balanceParam) }, w (p.uiW.load()), h (p.uiH.load())
    {
    }

    bool operator== (const Snapshot& o) const { return values == o.values && w == o.w && h == o.h; }

    Values values;
    int w, h;
};

juce::String stateXml (const char* rootAttributes, const juce::String& params)
{
    return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><KAVRO ") + rootAttributes + ">" + params + "</KAVRO>";
}

/** PARAM children as the parameter tree writes them, one for each id and value text. */
juce::String paramsXml (std::initializer_list<std::pair<const char*, juce::String>> idsAndValues)
{
    juce::String xml;

    for (const auto& [id, value] : idsAndValues)
        xml << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";

    return xml;
}

const juce::String allParams = paramsXml ({ { "trim", "3.5" }, { "invL", "1.0" }, { "invR", "1.0" }, { "mono", "1.0" }, { "balance", "-20.0" } });
} // namespace

TEST (SessionState, BlobHasTheFrameworksLayout)
{
    NonDefaultInstance source;
    const auto block = saveState (source.p);
    const auto* bytes = static_cast<const char*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (block.getSize() - 9));
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml "));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "KAVRO");
    EXPECT_EQ (xml->getIntAttribute ("uiW"), 700);
    EXPECT_EQ (xml->getIntAttribute ("uiH"), 420);
    EXPECT_EQ (xml->getNumChildElements(), 5);

    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        if (param->getStringAttribute ("id") == "trim")
        {
            EXPECT_DOUBLE_EQ (param->getDoubleAttribute ("value"), -7.25);
        }
    }
}

TEST (SessionState, SaveThenRestoreIntoFreshInstance)
{
    NonDefaultInstance source;
    const auto block = saveState (source.p);

    KavroAudioProcessor fresh;
    restore (fresh, block);
    EXPECT_EQ (Snapshot (fresh), Snapshot (source.p));
    EXPECT_EQ (plain (&fresh.trimParam), -7.25f);
    EXPECT_EQ (fresh.uiW.load(), 700);
    EXPECT_EQ (fresh.uiH.load(), 420);
}

// A host may set a switch to any value between 0 and 1 (a validator's random values, an
// automation curve). The switch holds what it acts on, so the host reads back 0 or 1 and
// what is saved is what was heard.
TEST (SessionState, SwitchesHoldZeroOrOne)
{
    KavroAudioProcessor p;

    const std::pair<float, float> givenAndHeld[] = { { 0.0f, 0.0f }, { 0.12f, 0.0f }, { 0.4999f, 0.0f }, { 0.5f, 1.0f }, { 0.609f, 1.0f }, { 1.0f, 1.0f }, { NAN, 0.0f } };

    for (juce::AudioProcessorParameter* param : { &p.invLParam, &p.invRParam, &p.monoParam })
    {
        for (const auto& [given, held] : givenAndHeld)
        {
            SCOPED_TRACE (param->getName (32) + " given " + juce::String (given));
            param->setValueNotifyingHost (given);
            EXPECT_EQ (param->getValue(), held);
            param->setValue (given);
            EXPECT_EQ (param->getValue(), held);
        }
    }
}

// After a restore every parameter holds the value the state holds, also one that a host
// changed since without the parameter tree hearing of it (a host sets values directly while
// audio runs), and one whose stored value the tree already held.
TEST (SessionState, RestoreReachesEveryParameterWhateverTheHostSetSince)
{
    NonDefaultInstance source;
    const auto blob = saveState (source.p);
    const Snapshot saved (source.p);

    struct Change
    {
        const char* what;
        std::function<void (KavroAudioProcessor&)> apply;
    };

    const Change changes[] = {
        { "notified", [] (KavroAudioProcessor& p)
          { for (auto* q : p.getParameters()) q->setValueNotifyingHost (0.609f); } },
        { "set directly", [] (KavroAudioProcessor& p)
          { for (auto* q : p.getParameters()) q->setValue (0.12f); } },
        { "switches only", [] (KavroAudioProcessor& p)
          {
              static_cast<juce::AudioProcessorParameter*> (&p.invRParam)->setValue (1.0f);
              static_cast<juce::AudioProcessorParameter*> (&p.monoParam)->setValue (0.0f);
          } },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        KavroAudioProcessor p;
        restore (p, blob);
        ASSERT_TRUE (Snapshot (p) == saved);

        change.apply (p);
        restore (p, blob);
        EXPECT_TRUE (Snapshot (p) == saved);
        EXPECT_TRUE (saveState (p).matches (blob.getData(), blob.getSize()));
    }
}

TEST (SessionState, NoStoredSizeSavesNoSizeAttributes)
{
    KavroAudioProcessor p;
    const auto xml = StateBlob::parse (saveState (p).getData(), (int) saveState (p).getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("uiW"));
    EXPECT_FALSE (xml->hasAttribute ("uiH"));

    KavroAudioProcessor other;
    restore (other, saveState (p));
    EXPECT_EQ (other.uiW.load(), 0);
    EXPECT_EQ (other.uiH.load(), 0);
}

TEST (SessionState, BadSizesAreSkippedWhileParametersRestore)
{
    for (const char* attributes : { "uiW=\"0\" uiH=\"300\"", "uiW=\"-5\" uiH=\"300\"", "uiW=\"500\" uiH=\"20001\"", "uiW=\"500\"", "uiH=\"300\"", "uiW=\"abc\" uiH=\"300\"", "uiW=\"-2147483648\" uiH=\"300\"", "uiW=\"500\" uiH=\" -2147483648\"",
                                    // Wider than 32 bits: these wrapped round to 100 and 500.
                                    "uiW=\"4294967396\" uiH=\"300\"",
                                    "uiW=\"500\" uiH=\"4294967796\"",
                                    "uiW=\"500\" uiH=\"99999999999999999999999\"" })
    {
        SCOPED_TRACE (attributes);
        NonDefaultInstance target;
        restore (target.p, blobFromText (stateXml (attributes, allParams)));
        EXPECT_EQ (target.p.uiW.load(), 700);
        EXPECT_EQ (target.p.uiH.load(), 420);
        EXPECT_EQ (plain (&target.p.trimParam), 3.5f);
        EXPECT_EQ (plain (&target.p.balanceParam), -20.0f);
        EXPECT_TRUE (target.p.invRParam.get());
    }
}

TEST (SessionState, SizesAreReadAsTheFrameworkReadsIntegers)
{
    for (const auto& [attributes, w, h] : { std::tuple { "uiW=\" 640\" uiH=\"+384\"", 640, 384 },
                                            std::tuple { "uiW=\"640.9\" uiH=\"384px\"", 640, 384 },
                                            std::tuple { "uiW=\"000000000000640\" uiH=\"384\"", 640, 384 } })
    {
        SCOPED_TRACE (attributes);
        KavroAudioProcessor p;
        restore (p, blobFromText (stateXml (attributes, allParams)));
        EXPECT_EQ (p.uiW.load(), w);
        EXPECT_EQ (p.uiH.load(), h);
    }
}

TEST (SessionState, LargestSizeIsAccepted)
{
    KavroAudioProcessor p;
    restore (p, blobFromText (stateXml ("uiW=\"20000\" uiH=\"1\"", allParams)));
    EXPECT_EQ (p.uiW.load(), 20000);
    EXPECT_EQ (p.uiH.load(), 1);
}

TEST (SessionState, RejectedSizeIsNotWrittenBackByTheNextSave)
{
    KavroAudioProcessor p;
    restore (p, blobFromText (stateXml ("uiW=\"0\" uiH=\"99999\"", allParams)));
    const auto block = saveState (p);
    const auto xml = StateBlob::parse (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("uiW"));
    EXPECT_FALSE (xml->hasAttribute ("uiH"));
}

// A restore into an instance holding -7.25 dB, invL on, invR off, mono on and balance 42: a
// parameter that the state leaves out, or gives only a value that reads as no finite number
// (it would reach the audio as NaN), keeps its value; every other takes the state's.
TEST (SessionState, EachParameterTakesTheStatesValueOrKeepsItsOwn)
{
    struct Case
    {
        juce::String name, params;
        Values expected;
    };

    std::vector<Case> cases {
        { "balance left out", paramsXml ({ { "trim", "1.0" }, { "invL", "0.0" }, { "invR", "1.0" }, { "mono", "0.0" } }), { 1.0f, 0.0f, 1.0f, 0.0f, 42.0f } },
        // The framework's number reader would overflow on these exponents; they mean 0, 1 and
        // infinity (unreadable, so balance stays).
        { "long exponents", paramsXml ({ { "trim", "-1e-11111111111" }, { "invL", "0.0" }, { "invR", " 1e+00000000000000000000" }, { "mono", "0.0" }, { "balance", "1e11111111111" } }), { 0.0f, 0.0f, 1.0f, 0.0f, 42.0f } },
        // The framework applies every child that names a parameter, in order and whatever its
        // tag, so a repeated one must be as safe as the first.
        { "repeated children", paramsXml ({ { "trim", "1.0" }, { "trim", "nan" }, { "invL", "0.0" }, { "invL", "1e-11111111111" }, { "invR", "0.0" }, { "mono", "0.0" }, { "balance", "5.0" } }) + "<OTHER id=\"balance\" value=\"-1e99999999999\"/>", { -7.25f, 0.0f, 0.0f, 0.0f, 42.0f } },
    };

    for (const char* value : { "nan", "-NAN4juce", "NaN", "inf", "-inf", "1e999" })
        cases.push_back ({ value, paramsXml ({ { "trim", value }, { "invL", "0.0" }, { "invR", value }, { "mono", "0.0" }, { "balance", value } }), { -7.25f, 0.0f, 0.0f, 0.0f, 42.0f } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NonDefaultInstance target;
        restore (target.p, blobFromText (stateXml ("", c.params)));
        EXPECT_EQ (Snapshot (target.p).values, c.expected);

        for (auto* param : target.p.getParameters())
            EXPECT_TRUE (std::isfinite (param->getValue()));
    }
}

// An empty value would read as 0; it keeps the current value, and the next save writes that
// value as a number instead of echoing the empty text.
TEST (SessionState, EmptyParamValueKeepsTheCurrentValueAndSavesItsNumber)
{
    for (const char* value : { "", "  " })
    {
        SCOPED_TRACE (juce::String ("'") + value + "'");
        NonDefaultInstance target;
        restore (target.p, blobFromText (stateXml ("", paramsXml ({ { "trim", value }, { "balance", value } }))));
        EXPECT_EQ (plain (&target.p.trimParam), -7.25f);
        EXPECT_EQ (plain (&target.p.balanceParam), 42.0f);

        const auto block = saveState (target.p);
        const auto xml = StateBlob::parse (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);

        for (const auto& [id, number] : { std::pair { "trim", -7.25 }, std::pair { "balance", 42.0 } })
        {
            const auto* child = xml->getChildByAttribute ("id", id);
            ASSERT_NE (child, nullptr);
            EXPECT_TRUE (child->getStringAttribute ("value").trim().isNotEmpty()) << id;
            EXPECT_EQ (child->getDoubleAttribute ("value"), number) << id;
        }
    }
}

TEST (SessionState, LengthFieldLargerThanTheDataTakesTheBytesPresent)
{
    auto block = blobFromText (stateXml ("", allParams));
    auto* bytes = static_cast<char*> (block.getData());
    const juce::uint32 huge = 0x00ffffff;
    std::memcpy (bytes + 4, &huge, 4);

    KavroAudioProcessor p;
    restore (p, block);
    EXPECT_EQ (plain (&p.trimParam), 3.5f);
}

TEST (SessionState, MalformedBlobsChangeNothing)
{
    const auto valid = blobFromText (stateXml ("uiW=\"800\" uiH=\"480\"", allParams));
    const auto withHeader = [&] (juce::uint32 mark, juce::uint32 length)
    {
        auto b = valid;
        std::memcpy (b.getData(), &mark, 4);
        std::memcpy (static_cast<char*> (b.getData()) + 4, &length, 4);
        return b;
    };

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "other mark", withHeader (0x21324357, (juce::uint32) valid.getSize() - 9) },
        { "length zero", withHeader (0x21324356, 0) },
        { "length high bit", withHeader (0x21324356, 0x80000010) },
        { "foreign root", blobFromText ("<OTHER uiW=\"800\" uiH=\"480\">" + allParams + "</OTHER>") },
        { "not xml", blobFromText ("this is not xml at all") },
        { "truncated xml", blobFromText ("<KAVRO uiW=\"800\" uiH=\"480\"><PARAM id=\"trim\" val") },
        { "doctype", blobFromText ("<!DOCTYPE KAVRO><KAVRO uiW=\"800\" uiH=\"480\">" + allParams + "</KAVRO>") },
    };

    for (const auto& [name, block] : cases)
    {
        SCOPED_TRACE (name);
        NonDefaultInstance target;
        const Snapshot before (target.p);
        restore (target.p, block);
        EXPECT_TRUE (Snapshot (target.p) == before);
    }

    NonDefaultInstance target;
    const Snapshot before (target.p);
    target.p.setStateInformation (nullptr, 100);
    target.p.setStateInformation (valid.getData(), -1);
    EXPECT_TRUE (Snapshot (target.p) == before);
}

TEST (SessionState, NestedEntityDocumentIsRefusedAtOnce)
{
    // A session file is outside input: nested internal entities would make the XML parser
    // run without end while its memory grows, hanging the user's host.
    const juce::String document =
        "<!DOCTYPE KAVRO [<!ENTITY a0 \"laughlaughlaughlaughlaugh\"><!ENTITY a1 \"&a0;&a0;&a0;&a0;&a0;\">"
        "]><KAVRO uiW=\"&a1;\" uiH=\"300\"/>";
    const auto block = blobFromText (document);

    NonDefaultInstance target;
    const Snapshot before (target.p);

    auto done = std::async (std::launch::async, [&]
                            { restore (target.p, block); });
    ASSERT_EQ (done.wait_for (std::chrono::seconds (20)), std::future_status::ready) << "the parser must never be reached";
    EXPECT_TRUE (Snapshot (target.p) == before);

    for (const char* text : { "<!DOCTYPE x>", "<!doctype x>", "<!ENTITY a \"b\">", "<!Entity a \"b\">" })
        EXPECT_EQ (SafeXml::check (juce::String (text)), SafeXml::Verdict::declaration) << text;

    EXPECT_EQ (SafeXml::check (stateXml ("", allParams)), SafeXml::Verdict::safe);
}

TEST (SessionState, RandomAndMutatedBlobsNeverCrashOrCorrupt)
{
    std::mt19937 rng (2303);
    const auto valid = blobFromText (stateXml ("uiW=\"800\" uiH=\"480\"", allParams));

    // Pure noise, with and without a valid header: nothing changes.
    for (int i = 0; i < 2000; ++i)
    {
        juce::MemoryBlock block ((size_t) (rng() % 300));

        for (size_t b = 0; b < block.getSize(); ++b)
            block[b] = (char) rng();

        if (i % 2 == 0 && block.getSize() >= 8)
            std::memcpy (block.getData(), "VC2!", 4);

        NonDefaultInstance target;
        const Snapshot before (target.p);
        restore (target.p, block);
        ASSERT_TRUE (Snapshot (target.p) == before) << "noise blob " << i;
    }

    // Mutations of a valid blob may still be valid, but never leave a value out of range.
    for (int i = 0; i < 3000; ++i)
    {
        auto block = valid;
        const int edits = 1 + (int) (rng() % 8);

        for (int e = 0; e < edits; ++e)
        {
            const auto at = rng() % block.getSize();

            switch (rng() % 3)
            {
                case 0:
                    block[at] = (char) rng();
                    break;
                case 1:
                    block.removeSection (at, 1 + rng() % 16);
                    break;
                default:
                    block.insert ("<>\"&;=/ 9-.e", 1 + rng() % 12, at);
                    break;
            }

            if (block.getSize() == 0)
                break;
        }

        NonDefaultInstance target;
        restore (target.p, block);
        const Snapshot after (target.p);
        EXPECT_GE (after.values[0], -24.0f);
        EXPECT_LE (after.values[0], 24.0f);
        EXPECT_GE (after.values[4], -100.0f);
        EXPECT_LE (after.values[4], 100.0f);
        EXPECT_TRUE ((after.w == 700 && after.h == 420) || (after.w > 0 && after.w <= 20000 && after.h > 0 && after.h <= 20000))
            << "mutated blob " << i;
    }
}
