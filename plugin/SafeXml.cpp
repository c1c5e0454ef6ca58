// SPDX-License-Identifier: AGPL-3.0-or-later
#include "SafeXml.h"

#include <cstring>
#include <limits>

namespace SafeXml
{
// Reads one sequence per turn: the lead byte gives its length, the following bytes are folded into
// code, and the finished code point is checked for range. A count of zero returns true without
// touching data.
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

        // 0xc0 and 0xc1 could only begin overlong forms of ASCII, and 0x80 to 0xbf only continue a
        // sequence, so all of them fall through to the refusal. Two-byte forms therefore need no
        // overlong test later.
        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extra = 1;
            code = lead & 0x1fu;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            code = lead & 0x0fu;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            code = lead & 0x07u;
        }
        else
            return false;

        // Checked before any following byte is read. With 3 bytes, i at 1 and a lead of 0xe2, one
        // byte is left where two are needed, so the text is refused.
        if (numBytes - i - 1 < extra)
            return false;

        for (int k = 1; k <= extra; ++k)
        {
            const auto next = bytes[i + k];

            // A zero byte fails this test too, so a cut-off sequence cannot carry the loop past
            // the terminator.
            if ((next & 0xc0u) != 0x80u)
                return false;

            // For 0xe2 0x82 0xac, code goes from 0x02 to 0x82 to 0x20ac.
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

bool isPlainUtf8Text (const void* data, std::size_t numBytes)
{
    // An empty block may come with a null pointer, which memchr must not be given even for a
    // length of zero.
    if (numBytes == 0)
        return true;

    // The order matters: the size limit keeps the cast to int from wrapping, and ruling out zero
    // bytes means the last check cannot stop before the end.
    return numBytes <= static_cast<std::size_t> (std::numeric_limits<int>::max())
           && std::memchr (data, 0, numBytes) == nullptr
           && isWellFormedUtf8 (data, static_cast<int> (numBytes));
}

namespace
{
    bool isXmlSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    /** The ASCII characters the framework's parser takes into element and attribute names.
        It also takes letters beyond ASCII, depending on the locale; the gate refuses those,
        since the plug-in never writes them. */
    bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';
    }

    bool isHexDigit (char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    bool isDecimalDigit (char c) { return c >= '0' && c <= '9'; }

    /** One pass over the text. Every step moves forward; nothing recurses, so a document of
        any depth costs the same stack. */
    class Scan
    {
    public:
        explicit Scan (std::string_view t)
            : text (t) {}

        Verdict run()
        {
            // Left in place, a byte order mark would count as text, and the XML declaration after
            // it would be refused as a processing instruction.
            if (startsWith ("\xef\xbb\xbf"))
                pos += 3;

            skipSpace();

            // The declaration is the one processing instruction allowed, and only first.
            if (startsWith ("<?xml") && ! skipPast ("?>"))
                return Verdict::malformedMarkup;

            // Each turn either moves pos forward or returns, so the loop ends. The first verdict
            // other than safe ends the scan.
            while (pos < text.size())
            {
                const char c = text[pos];

                if (c == '&')
                {
                    if (const auto verdict = reference(); verdict != Verdict::safe)
                        return verdict;
                }
                else if (c != '<')
                {
                    ++pos;
                }
                else if (const auto verdict = markup(); verdict != Verdict::safe)
                {
                    return verdict;
                }
            }

            return Verdict::safe;
        }

    private:
        std::string_view text;
        std::size_t pos = 0;
        // Counts the elements open at pos: startTag() raises it, "/>" and end tags lower it. The
        // two counters below only grow, as totals for the whole document.
        int depth = 0;
        int references = 0;
        int elements = 0;

        bool atEnd() const { return pos >= text.size(); }
        // The zero returned at the end matches no character the callers look for, so truncated
        // input falls into their refusals without a separate test.
        char peek() const { return atEnd() ? '\0' : text[pos]; }
        // substr() throws if pos is beyond the size, so every step must first have matched what it
        // skips. At the very end it yields an empty view, which matches nothing.
        bool startsWith (std::string_view s) const { return text.substr (pos, s.size()) == s; }

        void skipSpace()
        {
            while (! atEnd() && isXmlSpace (text[pos]))
                ++pos;
        }

        void skipName()
        {
            while (! atEnd() && isNameChar (text[pos]))
                ++pos;
        }

        /** Moves past the next occurrence of end; false if there is none. */
        bool skipPast (std::string_view end)
        {
            const auto found = text.find (end, pos);

            if (found == std::string_view::npos)
                return false;

            pos = found + end.size();
            return true;
        }

        /** At an '&': moves past a complete reference. Without a document type only the five
            predefined entities exist. */
        Verdict reference()
        {
            // Counted before it is read, in content and attribute values alike: number 1024
            // passes, number 1025 is refused.
            if (++references > maxReferences)
                return Verdict::tooManyReferences;

            return completeReference() ? Verdict::safe : Verdict::malformedReference;
        }

        bool completeReference()
        {
            ++pos;

            if (peek() != '#')
            {
                // Each entry includes its semicolon, so an unfinished "&amp" matches none of them.
                for (const std::string_view entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
                {
                    if (startsWith (entity))
                    {
                        pos += entity.size();
                        return true;
                    }
                }

                return false;
            }

            ++pos;
            const bool hex = peek() == 'x' || peek() == 'X';

            if (hex)
                ++pos;

            int digits = 0;

            while (! atEnd() && (hex ? isHexDigit (text[pos]) : isDecimalDigit (text[pos])))
            {
                ++digits;
                ++pos;
            }

            // Leading zeros count as digits: "&#x00000041;" has eight and passes, one more zero is
            // refused. The test for zero digits refuses "&#;".
            if (digits == 0 || digits > (hex ? 8 : 12) || peek() != ';')
                return false;

            ++pos;
            return true;
        }

        /** At a '<' in content. */
        Verdict markup()
        {
            if (startsWith ("<!--"))
            {
                // The opening is skipped before the search, so the dashes of "<!-->" cannot also
                // serve as the closing ones.
                pos += 4;
                return skipPast ("-->") ? Verdict::safe : Verdict::malformedMarkup;
            }

            if (startsWith ("<![CDATA["))
            {
                // The parser reads a section only inside an element.
                pos += 9;
                return depth > 0 && skipPast ("]]>") ? Verdict::safe : Verdict::malformedMarkup;
            }

            // Comments and CDATA sections begin with the same two characters, so they have to be
            // tested first.
            if (startsWith ("<!"))
                return Verdict::declaration;

            if (startsWith ("<?"))
                return Verdict::processingInstruction;

            if (startsWith ("</"))
            {
                // The parser closes the open element at the next '>', whatever the name says.
                if (depth == 0 || ! skipPast (">"))
                    return Verdict::malformedMarkup;

                --depth;
                return Verdict::safe;
            }

            return startTag();
        }

        /** At the '<' of a start tag: name, attributes, then "/>" or ">". */
        Verdict startTag()
        {
            ++pos;

            if (! isNameChar (peek()))
                return Verdict::malformedMarkup;

            // Raised before the end of the tag is known, so a self-closing element counts as a
            // level too: inside 32 open elements, "<a/>" makes 33 and is refused.
            if (++depth > maxDepth)
                return Verdict::tooDeep;

            if (++elements > maxElements)
                return Verdict::tooManyElements;

            skipName();

            for (int attributes = 0;; ++attributes)
            {
                skipSpace();

                if (startsWith ("/>"))
                {
                    pos += 2;
                    --depth;
                    return Verdict::safe;
                }

                if (peek() == '>')
                {
                    ++pos;
                    return Verdict::safe;
                }

                if (! isNameChar (peek()))
                    return Verdict::malformedMarkup;

                // Tested once another name has begun, so an element with exactly 64 attributes
                // still reaches its end and the 65th is refused.
                if (attributes == maxAttributesPerElement)
                    return Verdict::tooWide;

                // A name character was just seen, so this moves at least one place and the loop
                // cannot stall.
                skipName();
                skipSpace();

                if (peek() != '=')
                    return Verdict::malformedMarkup;

                ++pos;
                skipSpace();

                if (const auto verdict = quotedValue(); verdict != Verdict::safe)
                    return verdict;
            }
        }

        Verdict quotedValue()
        {
            const char quote = peek();

            if (quote != '"' && quote != '\'')
                return Verdict::malformedMarkup;

            ++pos;

            // Only the quote that opened the value closes it; the other kind is ordinary text
            // inside.
            while (! atEnd() && text[pos] != quote)
            {
                if (text[pos] == '<')
                    return Verdict::malformedMarkup;

                if (text[pos] != '&')
                    ++pos;
                else if (const auto verdict = reference(); verdict != Verdict::safe)
                    return verdict;
            }

            // The loop also stops when the text runs out. Without this test the next step would
            // put pos past the end.
            if (atEnd())
                return Verdict::malformedMarkup;

            ++pos;
            return Verdict::safe;
        }
    };
} // namespace

Verdict checkUtf8 (std::string_view utf8)
{
    // A new Scan for each call starts every counter at zero, so the limits apply to each document
    // separately.
    return Scan (utf8).run();
}

Verdict check (const juce::String& text)
{
    // The view points into the string's own storage, without a copy, and is used only during this
    // call, while the caller's string is alive.
    return checkUtf8 (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

bool isSafeForXmlParser (const juce::String& text)
{
    return check (text) == Verdict::safe;
}
} // namespace SafeXml
