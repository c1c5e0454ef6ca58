// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace testsupport
{
/** The piece, times times over. */
inline std::string repeated (const std::string& piece, size_t times)
{
    std::string s;
    s.reserve (piece.size() * times);

    for (size_t i = 0; i < times; ++i)
        s += piece;

    return s;
}

/** A session blob in the framework's form ("VC2!", the length, the text and a zero byte)
    around any text, well-formed or not. */
inline juce::MemoryBlock blobFromText (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock blobFromText (const juce::String& text) { return blobFromText (text.toStdString()); }
inline juce::MemoryBlock blobFromText (const char* text) { return blobFromText (std::string (text)); }
} // namespace testsupport
