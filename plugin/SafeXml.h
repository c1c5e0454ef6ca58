// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string_view>

/** The gate in front of the framework's XML parser, shared by every reader of outside XML:
    the session blob, the settings file and theme files.

    Those come from files that may have been shared or damaged, and the framework's parser
    trusts its input in ways a damaged file can exploit: it recurses once per nested element
    (a deep document overflows the stack of a host's thread), it expands the entities of a
    document type declaration without limit, it loops on some processing instructions and it
    reads past the end of an unfinished reference. So anything the plug-in never writes is
    refused before parsing, measured in one linear pass that never recurses.
*/
namespace SafeXml
{
/** The deepest element nesting the gate lets through. The plug-in's own documents nest two
    levels (a root and its children); the rest is margin for hand-edited files. */
inline constexpr int maxDepth = 32;

/** The most attributes one element may carry. The plug-in's own elements carry at most ten
    (a theme's root); the framework's parser and value trees look up every attribute among
    those before it, so the cost of a wide element grows with the square of its width. */
inline constexpr int maxAttributesPerElement = 64;

/** The most elements a document may hold. The plug-in's documents hold a handful (a root
    and one child per parameter or key); every element becomes a node that the readers walk
    more than once. */
inline constexpr int maxElements = 256;

/** The most character and entity references a document may hold. The plug-in writes a few
    (a name with "&" or quotes); the framework's parser rebuilds the text around each one, so
    their cost grows faster than their number. */
inline constexpr int maxReferences = 1024;

/** Whether the bytes, up to the first zero byte or numBytes, are well-formed UTF-8: every
    sequence complete, no overlong form, no surrogate, nothing beyond U+10FFFF. (The framework's
    own check lets a lead byte swallow the terminating zero, after which its strings read past
    their buffer.) */
bool isWellFormedUtf8 (const void* data, int numBytes);

/** Whether the bytes are a text file's: no zero byte anywhere, and well-formed UTF-8 to the
    end. XML files never hold a zero byte; the framework's readers copy past one, and bytes
    after it go unchecked by isWellFormedUtf8. */
bool isPlainUtf8Text (const void* data, std::size_t numBytes);

/** What the gate found. */
enum class Verdict
{
    safe,
    declaration, ///< "<!DOCTYPE", "<!ENTITY" or any other "<!" but a comment or CDATA
    processingInstruction, ///< "<?" anywhere but the leading XML declaration
    malformedReference, ///< an "&" that does not begin a complete reference
    tooDeep, ///< elements nested deeper than maxDepth
    tooWide, ///< an element with more than maxAttributesPerElement attributes
    tooManyReferences, ///< more than maxReferences references in the document
    tooManyElements, ///< more than maxElements elements in the document
    malformedMarkup ///< a tag, comment or section that is not well-formed or never ends
};

/** Checks UTF-8 text before it goes to the parser. Comments and CDATA sections are skipped
    as the parser skips them; everything else must be plain well-formed markup: tags with
    quoted attributes and no "<" inside them, complete references (the five predefined
    entities, "&#" and 1 to 12 decimal digits, or "&#x" and 1 to 8 hex digits, then ";"),
    no processing instruction after the declaration, no declaration of any kind, no element
    deeper than maxDepth or with more than maxAttributesPerElement attributes, and no more
    than maxElements elements and maxReferences references. */
Verdict checkUtf8 (std::string_view utf8);

/** checkUtf8() on the text's UTF-8 form. */
Verdict check (const juce::String& text);

/** Whether the text may be given to the framework's XML parser. */
bool isSafeForXmlParser (const juce::String& text);
} // namespace SafeXml
