// SPDX-License-Identifier: AGPL-3.0-or-later
#include "StateBlob.h"

#include <cstring>
#include <limits>

namespace StateBlob
{
namespace
{
constexpr juce::uint32 blobMark = 0x21324356; // "VC2!", little-endian
constexpr int headerSize = 8;
} // namespace

bool isWellFormedUtf8 (const void* data, int numBytes)
{
    const auto* const bytes = static_cast<const unsigned char*> (data);
    int i = 0;

    while (i < numBytes && bytes[i] != 0)
    {
        const auto lead = bytes[i];
        int extra = 0;
        juce::uint32 code = lead;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; code = lead & 0x1fu; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; code = lead & 0x0fu; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; code = lead & 0x07u; }
        else                                   return false;

        if (numBytes - i - 1 < extra)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto next = bytes[i + k];

            if ((next & 0xc0u) != 0x80u)
                return false;

            code = (code << 6) | (next & 0x3fu);
        }

        // No overlong forms, no surrogates, nothing beyond U+10FFFF.
        if ((extra == 2 && code < 0x800u) || (extra == 3 && code < 0x10000u)
            || code > 0x10ffffu || (code >= 0xd800u && code <= 0xdfffu))
            return false;

        i += extra + 1;
    }

    return true;
}

juce::String extractText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != blobMark)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* const text = static_cast<const char*> (data) + headerSize;
    const int textBytes = juce::jmin (sizeInBytes - headerSize, length);

    // The framework's strings and XML parser trust their text to be UTF-8: a broken sequence
    // at the end makes them read past the buffer, so such a blob is refused here.
    if (! isWellFormedUtf8 (text, textBytes))
        return {};

    return juce::String::fromUTF8 (text, textBytes);
}

bool isPlainUtf8Text (const void* data, std::size_t numBytes)
{
    if (numBytes == 0)
        return true;

    return numBytes <= static_cast<std::size_t> (std::numeric_limits<int>::max())
        && std::memchr (data, 0, numBytes) == nullptr
        && isWellFormedUtf8 (data, static_cast<int> (numBytes));
}

bool hasProcessingInstructionAfterDeclaration (const juce::String& text)
{
    auto rest = text.trimStart();

    if (rest.startsWith ("<?xml"))
        rest = rest.fromFirstOccurrenceOf ("?>", false, false);

    return rest.contains ("<?");
}

bool hasMalformedReference (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (p.getAndAdvance() != '&')
            continue;

        if (*p != '#')
        {
            const auto named = [&p] (const char* entity)
            {
                return p.compareUpTo (juce::CharPointer_ASCII (entity), static_cast<int> (std::strlen (entity))) == 0;
            };

            if (! (named ("amp;") || named ("lt;") || named ("gt;") || named ("quot;") || named ("apos;")))
                return true;

            continue;
        }

        ++p;
        const bool hex = *p == 'x' || *p == 'X';

        if (hex)
            ++p;

        int digits = 0;

        while (hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : (*p >= '0' && *p <= '9'))
        {
            ++digits;
            ++p;
        }

        if (digits == 0 || digits > (hex ? 8 : 12) || *p != ';')
            return true;
    }

    return false;
}

bool isSafeForXmlParser (const juce::String& text)
{
    return ! hasProcessingInstructionAfterDeclaration (text) && ! hasMalformedReference (text);
}

bool declaresDocumentType (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
}

std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes)
{
    const auto text = extractText (data, sizeInBytes);

    // A blob never holds a processing instruction after the declaration, and the framework's
    // parser can loop without end on one inside an element.
    if (text.isEmpty() || declaresDocumentType (text) || ! isSafeForXmlParser (text))
        return {};

    return juce::parseXML (text);
}
} // namespace StateBlob
