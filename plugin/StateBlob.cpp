// SPDX-License-Identifier: AGPL-3.0-or-later
#include "StateBlob.h"

#include "SafeXml.h"

namespace StateBlob
{
namespace
{
    constexpr juce::uint32 blobMark = 0x21324356; // "VC2!", little-endian
    constexpr int headerSize = 8;
} // namespace

juce::String extractText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize || sizeInBytes > maxBytes
        || juce::ByteOrder::littleEndianInt (data) != blobMark)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    const auto* const text = static_cast<const char*> (data) + headerSize;
    const int textBytes = juce::jmin (sizeInBytes - headerSize, length);

    // The framework's strings and XML parser trust their text to be UTF-8: a broken sequence
    // at the end makes them read past the buffer, so such a blob is refused here.
    if (! SafeXml::isWellFormedUtf8 (text, textBytes))
        return {};

    return juce::String::fromUTF8 (text, textBytes);
}

std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes)
{
    const auto text = extractText (data, sizeInBytes);

    if (text.isEmpty() || ! SafeXml::isSafeForXmlParser (text))
        return {};

    return juce::parseXML (text);
}
} // namespace StateBlob
