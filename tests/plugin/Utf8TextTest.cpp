// SPDX-License-Identifier: AGPL-3.0-or-later
// Text that is not UTF-8, as names on Linux may be (a Latin-1 "à" is the lone byte 0xE0):
// every way the framework makes a string of such bytes gives well-formed text, U+FFFD for
// each byte that belongs to no well-formed sequence, and never writes or reads past the
// bytes. Well-formed text comes through unchanged. The sanitizer stage runs this too.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{
/** U+FFFD as UTF-8. */
const std::string r = "\xef\xbf\xbd";

struct Case
{
    std::string bytes, expected;
};

/** Each invalid sequence next to text before and after it, so that an overrun shows. */
const Case cases[] = {
    { "voil\xe0 une chanson", "voil" + r + " une chanson" }, // lead byte, then a space
    { "f\xeate", "f" + r + "te" }, // lead of three, one ASCII byte after
    { "end\xe0", "end" + r }, // lead byte at the very end
    { "end\xf0\x9f", "end" + r + r }, // four-byte sequence cut short
    { "a\x80"
      "b",
      "a" + r + "b" }, // stray continuation byte
    { "a\xc0\xaf"
      "b",
      "a" + r + r + "b" }, // overlong "/"
    { "a\xe0\x80\xaf"
      "b",
      "a" + r + r + r + "b" }, // overlong of three bytes
    { "a\xed\xa0\x80"
      "b",
      "a" + r + r + r + "b" }, // surrogate U+D800
    { "a\xf4\x90\x80\x80"
      "b",
      "a" + r + r + r + r + "b" }, // beyond U+10FFFF
    { "a\xff\xfe"
      "b",
      "a" + r + r + "b" }, // bytes that are never UTF-8
    { "\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0\xe0", []
      { std::string s; for (int i = 0; i < 12; ++i) s += r; return s; }() },
    // Well-formed text is kept byte for byte, at every length of sequence.
    { "plain ASCII", "plain ASCII" },
    { "\xc3\xa0 \xe2\x88\x92 \xf0\x9f\x8e\xb5 \xef\xbf\xbd", "\xc3\xa0 \xe2\x88\x92 \xf0\x9f\x8e\xb5 \xef\xbf\xbd" },
    { "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf" }, // U+10FFFF, the last code point
};

std::string utf8Of (const juce::String& s) { return s.toStdString(); }

/** The bytes in a heap block of exactly their size, without a terminator, so that a read
    past them is a read past the block. */
std::unique_ptr<char[]> exactCopy (const std::string& bytes)
{
    auto copy = std::make_unique<char[]> (bytes.size());
    std::copy (bytes.begin(), bytes.end(), copy.get());
    return copy;
}
} // namespace

TEST (Utf8Text, EveryConstructionReplacesInvalidBytesAndStaysInBounds)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.bytes.data(), (int) c.bytes.size()).toStdString());
        const auto n = (int) c.bytes.size();

        EXPECT_EQ (utf8Of (juce::String::fromUTF8 (c.bytes.c_str())), c.expected);
        EXPECT_EQ (utf8Of (juce::String (juce::CharPointer_UTF8 (c.bytes.c_str()))), c.expected);
        EXPECT_EQ (utf8Of (juce::String (c.bytes)), c.expected);
        EXPECT_EQ (utf8Of (juce::String (juce::CharPointer_UTF8 (c.bytes.c_str()), (size_t) n)), c.expected);

        const auto unterminated = exactCopy (c.bytes);
        EXPECT_EQ (utf8Of (juce::String::fromUTF8 (unterminated.get(), n)), c.expected);

        // Counting, stepping and measuring agree with what was made.
        const auto s = juce::String::fromUTF8 (c.bytes.c_str());
        EXPECT_EQ (s.getNumBytesAsUTF8(), c.expected.size());
        EXPECT_EQ (s.length(), juce::String::fromUTF8 (c.expected.c_str()).length());
        EXPECT_EQ (juce::CharPointer_UTF8 (c.bytes.c_str()).length(), (size_t) s.length());
    }
}

TEST (Utf8Text, ByteRangeEndingInsideASequenceIsCutThere)
{
    // A count that ends in the middle of a well-formed sequence reads nothing after it.
    const std::string bytes = "ab\xe2\x88\x92";
    const auto unterminated = exactCopy (bytes);
    EXPECT_EQ (utf8Of (juce::String::fromUTF8 (unterminated.get(), 3)), "ab" + r);
    EXPECT_EQ (utf8Of (juce::String::fromUTF8 (unterminated.get(), 4)), "ab" + r + r);
    EXPECT_EQ (utf8Of (juce::String::fromUTF8 (unterminated.get(), 5)), bytes);
}

TEST (Utf8Text, DirectoryListingNamesThatAreNotUtf8)
{
    const auto folder = juce::File::createTempFile ("utf8-listing");
    ASSERT_TRUE (folder.createDirectory());
    const std::string latin1 = "voil\xe0 une chanson tr\xe8s longue pour la f\xeate de la musique.wav";
    std::ofstream (folder.getFullPathName().toStdString() + "/" + latin1) << "x";

    const auto found = folder.findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (utf8Of (found[0].getFileName()), "voil" + r + " une chanson tr" + r + "s longue pour la f" + r + "te de la musique.wav");

    // The replaced name names no file: nothing can be opened or changed through it.
    EXPECT_FALSE (found[0].existsAsFile());

    std::filesystem::remove_all (folder.getFullPathName().toStdString());
}
