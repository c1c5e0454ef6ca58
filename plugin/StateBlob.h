// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Reading the session blob (the framework's "VC2!" XML-in-binary form) as outside input.

    The blob comes from a session file that may have been shared or damaged, so its text goes
    through the same gate as every other outside XML (SafeXml) before the parser sees it.
*/
namespace StateBlob
{
/** The XML text region exactly as the framework's decoder would take it (header checks,
    then the smaller of the length field and the bytes present); empty if the header fails or
    the text is not valid UTF-8. */
juce::String extractText (const void* data, int sizeInBytes);

/** The largest blob that is read at all, from a host or a file (kavro-render's --load-state).
    A saved state is a few hundred bytes; a host that hands over megabytes would otherwise
    wait for the parser while the session opens. */
inline constexpr int maxBytes = 16 * 1024;

/** Decodes and parses the blob; null for anything malformed, larger than maxBytes, or
    refused by the gate. */
std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes);
} // namespace StateBlob
