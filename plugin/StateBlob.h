// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <cstddef>

#include <juce_audio_processors/juce_audio_processors.h>

/** Reading the session blob (the framework's "VC2!" XML-in-binary form) as outside input.

    The blob comes from a session file that may have been shared or damaged, so anything
    the plug-in never writes is refused before it reaches the XML parser: in particular a
    document type declaration, whose nested internal entities can make the parser run
    without end while its memory grows.
*/
namespace StateBlob
{
/** Whether the bytes, up to the first zero byte or numBytes, are well-formed UTF-8: every
    sequence complete, no overlong form, no surrogate, nothing beyond U+10FFFF. (The framework's
    own check lets a lead byte swallow the terminating zero, after which its strings read past
    their buffer.) */
bool isWellFormedUtf8 (const void* data, int numBytes);

/** Whether the bytes are a text file's: no zero byte anywhere, and well-formed UTF-8 to the
    end. XML files never hold a zero byte; the framework's readers copy past one, and bytes
    after it go unchecked by isWellFormedUtf8. */
bool isPlainUtf8Text (const void* data, std::size_t numBytes);

/** The XML text region exactly as the framework's decoder would take it (header checks,
    then the smaller of the length field and the bytes present); empty if the header fails or
    the text is not valid UTF-8. */
juce::String extractText (const void* data, int sizeInBytes);

/** True if a processing instruction ("<?") follows the leading XML declaration, if any. */
bool hasProcessingInstructionAfterDeclaration (const juce::String& text);

/** True if an "&" does not begin a complete reference: one of the five predefined entities
    ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;"), or "&#x" and 1 to 8 hex digits, or "&#" and
    1 to 12 decimal digits, then ";". Without a document type nothing else is defined. The
    framework's parser steps past the end of the text on an unfinished hexadecimal reference,
    and parses the text of an unknown one as markup, past the end of that. */
bool hasMalformedReference (const juce::String& text);

/** What the framework's XML parser may be given: no processing instruction after the
    declaration (it loops on one) and no malformed reference (it reads past the end). Well-
    formed XML without a document type has neither. */
bool isSafeForXmlParser (const juce::String& text);

/** True if the text declares a document type or an entity (compared without regard to case). */
bool declaresDocumentType (const juce::String& text);

/** Decodes and parses the blob; null for anything malformed or refused. */
std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes);
} // namespace StateBlob
