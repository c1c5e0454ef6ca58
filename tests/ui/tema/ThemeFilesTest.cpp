// SPDX-License-Identifier: AGPL-3.0-or-later
// Theme files, the themes folder, and remembering the chosen theme.
#include "support/UiTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace uitest;
namespace tema = ui::tema;

namespace
{
/** The attributes of a valid theme document, in the written order, as text. */
juce::String validAttributes (const Palette& p = distinctPalette())
{
    // Each attribute brings its own leading space, so the result can follow an element name or a
    // closing quote directly: "<FRTEMA" + validAttributes() is well formed once "/>" is added.
    juce::String s;

    for (const auto role : allColourRoles)
        s << " " << colourRoleKey (role) << "=\"" << tema::formatThemeColour (p[role]) << "\"";

    return s;
}

// Writes the text as UTF-8 with no byte-order mark and hands back the file for chaining. The byte
// counts in the size test rely on nothing being added to the text.
juce::File writeText (const juce::String& fileName, const juce::String& text)
{
    const auto f = themeFile (fileName);
    // Creates missing parents too, so a name such as "sub/x.frtema" needs no folder set up first.
    f.getParentDirectory().createDirectory();
    f.replaceWithText (text, false, false, "\n");
    return f;
}

// The name goes into the attribute unescaped. A caller may therefore pass character references
// such as "&#28;", but a literal quote, "<" or "&" must be escaped beforehand or the document
// stops being valid.
juce::File writeValid (const juce::String& fileName, const Palette& p = distinctPalette(), const juce::String& name = "Valid")
{
    return writeText (fileName, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FRTEMA version=\"1\" nombre=\"" + name + "\"" + validAttributes (p) + "/>\n");
}

/** The file names, joined by " | " (readable in a failure message). */
std::string fileNames (const juce::Array<juce::File>& files)
{
    // The order of the array is kept, which lets the listing test check the sorting with one
    // string comparison.
    juce::StringArray names;

    for (const auto& f : files)
        names.add (f.getFileName());

    return names.joinIntoString (" | ").toStdString();
}

/** Every entry of a folder, hidden ones included. */
std::string allEntries (const juce::File& folder)
{
    juce::StringArray names;

    // The flags leave out ignoreHiddenFiles, so a leftover temporary file shows up even if its
    // name begins with a dot. Subfolders are named but not entered.
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());

    // The directory search promises no order, so the names are sorted before tests compare them
    // with a fixed string.
    names.sort (false);
    return names.joinIntoString (" | ").toStdString();
}

// The fallback "<absent>" tells a missing entry from one stored as an empty string; the two mean
// different things to the tests that store "".
juce::String storedChoice()
{
    return UserSettings::instance().openFile()->getValue (tema::chosenThemeKey, "<absent>");
}
} // namespace

// The tests count on the state FreshUser gives them: no themes folder, no stored choice, turquesa
// as the palette, no current theme file and a generation of 0. The expected generation numbers are
// counted from there.
class ThemeFiles : public FreshUser
{
protected:
    // A reference to the one shared instance, the same that storedChoice() reads, so what a test
    // stores through it can be checked there.
    UserSettings& settings = UserSettings::instance();
};

//==============================================================================
// Folder

TEST_F (ThemeFiles, FolderIsDocumentsFenrothalumeTemasAndReadingNeverCreatesIt)
{
    const auto folder = tema::themesFolder();
    EXPECT_EQ (folder, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Fenrothalume").getChildFile ("Temas"));

    // Listing, reading and restoring are each run before the folder is looked at, so one that
    // created it as a side effect would fail the checks below.
    EXPECT_TRUE (tema::listThemeFiles().isEmpty());
    EXPECT_FALSE (tema::readThemeFile (folder.getChildFile ("x.frtema")).has_value());
    tema::restoreChosenTheme (settings);
    EXPECT_FALSE (folder.exists());
    // The parent is checked as well, because creating "Temas" would have created "Fenrothalume"
    // first.
    EXPECT_FALSE (folder.getParentDirectory().exists());
}

TEST_F (ThemeFiles, OpeningTheFolderCreatesItAndHandsItToTheFileManager)
{
    tema::openThemesFolder();
    EXPECT_TRUE (tema::themesFolder().isDirectory());
    ASSERT_EQ (openedFolders.size(), 1);
    EXPECT_EQ (openedFolders[0], tema::themesFolder());

    // A file in the way of the folder: nothing is opened and nothing is reported.
    tema::themesFolder().getParentDirectory().deleteRecursively();
    // With a plain file named "Fenrothalume", no folder "Temas" can be created below it.
    ASSERT_TRUE (tema::themesFolder().getParentDirectory().replaceWithText ("in the way"));
    tema::openThemesFolder();
    // The list is not cleared between the two calls, so a size still at 1 means the second call
    // opened nothing.
    EXPECT_EQ (openedFolders.size(), 1);
}

//==============================================================================
// Names

TEST_F (ThemeFiles, SanitisingTakesItsStepsInOrder)
{
    struct Case
    {
        const char* typed;
        const char* expected;
    };

    // In the long case "\\n" is a backslash followed by the letter n: the backslash goes and the n
    // stays, giving "abcdefghijklmno". In "tema. . ." the dots and spaces at the end are stripped
    // as a mixed run, while dots at the start or in the middle are kept, as in ".oculto" and
    // "v1.2".
    for (const auto& c : { Case { "  Mi: tema.  ", "Mi tema" }, Case { "...", "" }, Case { "?*", "" }, Case { "Azul", "Azul" }, Case { "a\"b#c@d,e;f:g<h>i*j^k|l?m\\n/o", "abcdefghijklmno" }, Case { "Tema 2", "Tema 2" }, Case { "tema. . .", "tema" }, Case { "v1.2", "v1.2" }, Case { "", "" }, Case { "   ", "" }, Case { ".oculto", ".oculto" } })
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (tema::sanitiseThemeName (c.typed), c.expected);
    }

    // The file for '  Mi: tema.  ' is 'Mi tema.frtema' in the themes folder.
    EXPECT_EQ (tema::themeFileForName ("  Mi: tema.  "), tema::themesFolder().getChildFile ("Mi tema.frtema"));
    // When nothing is left of the name, the result is the empty file object and not a file called
    // ".frtema". Callers have to test for it before they use the file.
    EXPECT_EQ (tema::themeFileForName ("?*"), juce::File());
}

// The loop checks properties that must hold for each input, whatever text remains; the exact
// results for a few inputs follow after it.
TEST_F (ThemeFiles, SanitisedNamesNeverLeaveTheThemesFolder)
{
    const char* const hostile[] = {
        "..",
        ".",
        "../x",
        "../../etc/passwd",
        "..\\..\\Windows\\win.ini",
        "/etc/passwd",
        "C:\\x",
        "C:x",
        "sub/x",
        "sub\\x",
        "~/x",
        "~",
        "$HOME/x",
        "a/../../b",
        "\\\\server\\share\\x",
        " .. ",
        "./.",
        "..././",
        "x\n/y",
        "x\x01y",
        "x\ty",
        "\x7f",
        "\xc2\x85",
        "%2e%2e%2fx",
        "x\xe2\x80\xaey",
    };

    for (const char* utf8 : hostile)
    {
        // The bytes are marked as UTF-8 explicitly, since juce::String expects plain ASCII from a
        // bare char pointer.
        const juce::String typed { juce::CharPointer_UTF8 (utf8) };
        const auto name = tema::sanitiseThemeName (typed);
        SCOPED_TRACE (name.toStdString());
        EXPECT_FALSE (name.containsAnyOf ("/\\:"));
        EXPECT_NE (name, ".");
        EXPECT_NE (name, "..");

        // Walks whole characters and not bytes. Continuation bytes of ordinary letters lie between
        // 0x80 and 0xbf and would partly fall in the rejected range.
        for (auto p = name.getCharPointer(); ! p.isEmpty();)
        {
            const auto ch = p.getAndAdvance();
            EXPECT_FALSE (ch < 0x20 || (ch >= 0x7f && ch <= 0x9f)) << "control character " << (int) ch;
        }

        // Inputs made only of dots, such as "..", sanitise to nothing and give the empty file
        // object, which has no folder to compare.
        if (const auto f = tema::themeFileForName (typed); f != juce::File())
        {
            // The parent must be the themes folder itself; a file in a folder below it would fail
            // as well.
            EXPECT_EQ (f.getParentDirectory(), tema::themesFolder());
            EXPECT_EQ (f.getFileName(), name + ".frtema");
        }
    }

    // Only the slashes are removed. The two pairs of dots join into four at the start, where dots
    // are allowed and, without separators, lead nowhere.
    EXPECT_EQ (tema::sanitiseThemeName ("../../etc/passwd"), "....etcpasswd");
    EXPECT_EQ (tema::sanitiseThemeName ("x\ty\nz\x01"), "xyz");
    // Control characters have to go before the ends are trimmed: removing the first character
    // leaves " x", and trimming then gives "x". In the other order the space would survive.
    EXPECT_EQ (tema::sanitiseThemeName ("\x01 x"), "x");
}

TEST_F (ThemeFiles, SanitisingCutsToSixtyCharactersAndNeverEndsInDotOrSpace)
{
    EXPECT_EQ (tema::sanitiseThemeName (juce::String::repeatedString ("x", 200)), juce::String::repeatedString ("x", 60));

    // Cut right after a space: no trailing space is left.
    const auto spaced = juce::String::repeatedString ("a", 59) + " b";
    // The first 60 characters are 59 letters and the space. The end is stripped after the cut,
    // which leaves 59; stripping only before it would leave a name ending in a space.
    EXPECT_EQ (tema::sanitiseThemeName (spaced), juce::String::repeatedString ("a", 59));

    // Characters, not bytes: 70 'ñ' keep 60 'ñ' (120 bytes); 70 four-byte emoji keep 60.
    const juce::String enye (juce::CharPointer_UTF8 ("\xc3\xb1"));
    EXPECT_EQ (tema::sanitiseThemeName (juce::String::repeatedString (enye, 70)), juce::String::repeatedString (enye, 60));
    const juce::String emoji (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb5"));
    const auto emojiName = tema::sanitiseThemeName (juce::String::repeatedString (emoji, 70));
    // length() counts characters, so each four-byte emoji counts as one.
    EXPECT_EQ (emojiName.length(), 60);

    // The longest possible file name still fits a file system's 255 bytes and can be written.
    const auto f = tema::themeFileForName (emojiName);
    // 60 characters of 4 bytes make 240 bytes, and ".frtema" adds 7, so the name takes 247 of the
    // 255.
    EXPECT_LE (f.getFileName().getNumBytesAsUTF8(), 255u);
    // The write is tried for real because it goes through a temporary file, whose own name has to
    // fit the file system too.
    EXPECT_TRUE (tema::writeThemeFile ({ emojiName, distinctPalette() }, f));
    EXPECT_TRUE (tema::readThemeFile (f).has_value());
}

TEST_F (ThemeFiles, WindowsDeviceNamesAreNotUsedAsFileNames)
{
    struct Case
    {
        const char* typed;
        const char* expected;
    };

    // The comparison ignores case and looks at the part before the dot, so "Aux.txt" is caught. It
    // needs a whole match: "COM10", "CONSOLE", "con tema" and "LPT" without a digit pass
    // unchanged. "PRN " shows that the check comes after trimming, since it matches only without
    // its space.
    for (const auto& c : { Case { "CON", "_CON" }, Case { "nul", "_nul" }, Case { "Aux.txt", "_Aux.txt" }, Case { "COM1", "_COM1" }, Case { "lpt9", "_lpt9" }, Case { "PRN ", "_PRN" }, Case { "COM10", "COM10" }, Case { "CONSOLE", "CONSOLE" }, Case { "con tema", "con tema" }, Case { "LPT", "LPT" } })
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (tema::sanitiseThemeName (c.typed), c.expected);
    }
}

TEST_F (ThemeFiles, SanitisingIsStableAndItsFileNamesAreRestorable)
{
    // In the ninth input the letter a is spelled \x61, because a plain "a" after \x91 would be
    // read as one more digit of that hex escape.
    const char* const inputs[] = { "  Mi: tema.  ", "a  b", "CON", "x.y.", "tema\t", " ?lead", "Verde", "59a", "\xc3\x91\x61nd\xc3\xba", ".oculto", "x...y" };

    for (const char* typed : inputs)
    {
        const auto name = tema::sanitiseThemeName (juce::String (juce::CharPointer_UTF8 (typed)));
        SCOPED_TRACE (name.toStdString());
        // Sanitising a sanitised name must change nothing. "CON" becomes "_CON" and stays so, and
        // no second underscore is added.
        EXPECT_EQ (tema::sanitiseThemeName (name), name);

        if (name.isNotEmpty())
        {
            // Restoring accepts only names that pass isPlainThemeFileName(), so a name the
            // sanitiser produces but this check refuses could be saved and then not restored.
            EXPECT_TRUE (tema::isPlainThemeFileName (name + ".frtema"));
        }
    }

    // The cut at 60 keeps 59 letters and the space and drops ".x"; stripping the space leaves 59
    // letters, which a second pass leaves alone.
    const auto longName = tema::sanitiseThemeName (juce::String::repeatedString ("z", 59) + " .x");
    EXPECT_EQ (tema::sanitiseThemeName (longName), longName);
}

//==============================================================================
// Colours

TEST_F (ThemeFiles, ColourParsingAcceptsSixHexDigitsWithOptionalHash)
{
    // White space at both ends is skipped, tabs and line ends included, and the case of the digits
    // makes no difference. All five forms must give the same colour.
    for (const char* text : { "#3cc8b4", "3CC8B4", " #3cc8b4 ", "\t#3Cc8B4\r\n", "3cc8b4" })
    {
        SCOPED_TRACE (text);
        juce::Colour c;
        ASSERT_TRUE (tema::parseThemeColour (text, c));
        EXPECT_EQ (c.getARGB(), 0xff3cc8b4u);
    }

    juce::Colour black;
    ASSERT_TRUE (tema::parseThemeColour ("#000000", black));
    EXPECT_EQ (black.getARGB(), 0xff000000u); // alpha is always 0xFF
}

TEST_F (ThemeFiles, ColourParsingRejectsEveryOtherForm)
{
    // One literal is split after \x93 because the "cc8b4" that follows consists of hex digits and
    // would be swallowed by the escape. Together the cases cover wrong lengths, a misplaced or
    // doubled hash, inner spaces, signs, prefixes and characters outside ASCII.
    for (const char* text : { "", "#", "#3cc8b4ff", "3cc8b4ff", "#fff", "fff", "#3cc8bg", "##3cc8b4", "3cc8b4#", "# 3cc8b4", "#3cc 8b4", "0x3cc8b4", "+3cc8b", "-3cc8b", "#3cc8b", "#3cc8b40", "rgb(1,2,3)", "\xef\xbc\x93"
                                                                                                                                                                                                             "cc8b4",
                              "#3cc8b4;",
                              "3cc8b4 x",
                              "#3CC8B\xc3\x84" })
    {
        SCOPED_TRACE (text);
        // The colour starts with a recognisable value, so a parser that stored part of its result
        // before rejecting the text would be noticed.
        juce::Colour c (0x12345678u);
        EXPECT_FALSE (tema::parseThemeColour (juce::String (juce::CharPointer_UTF8 (text)), c));
        EXPECT_EQ (c.getARGB(), 0x12345678u); // untouched
    }
}

TEST_F (ThemeFiles, ColoursAreWrittenAsHashAndSixLowerCaseDigits)
{
    // The middle case also shows the padding: the channels 0x00, 0x0a and 0x0b are written with
    // two digits each, as "000a0b".
    EXPECT_EQ (tema::formatThemeColour (juce::Colour (0xff3cc8b4u)), "#3cc8b4");
    EXPECT_EQ (tema::formatThemeColour (juce::Colour (0x80000a0bu)), "#000a0b"); // alpha left out
    EXPECT_EQ (tema::formatThemeColour (juce::Colour (0xffffffffu)), "#ffffff");
}

//==============================================================================
// Writing and reading

TEST_F (ThemeFiles, WrittenDocumentHasTheThemeFileFormat)
{
    // The expected text below spells out the turquesa colours, so a change to that built-in
    // palette has to be made here too.
    const auto f = tema::themesFolder().getChildFile ("Turquesa copia.frtema");
    ASSERT_TRUE (tema::writeThemeFile ({ "Turquesa copia", tema::turquesa() }, f));

    juce::MemoryBlock bytes;
    // The file is loaded as raw bytes, because reading it as text could hide a byte-order mark.
    ASSERT_TRUE (f.loadFileAsData (bytes));
    const auto text = bytes.toString();

    // The declaration, a blank line, the element with its attributes in the order of the table,
    // wrapped as the framework's writer wraps them for a line length of 60, CR LF line ends.
    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<FRTEMA version=\"1\" nombre=\"Turquesa copia\" fondo=\"#0c1112\" panel=\"#131a1b\"\r\n"
        "        placa=\"#1f2a2b\" acento=\"#3cc8b4\" destacado=\"#d9c9a3\" texto=\"#e9e4d8\"\r\n"
        "        rotulos=\"#82908f\" secundario=\"#82908f\"/>\r\n";
    EXPECT_EQ (text, expected);

    // No bare LF anywhere, UTF-8 without a byte-order mark.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // A UTF-8 byte-order mark begins with 0xef. The cast is needed because char may be signed, in
    // which case that byte would compare as a negative number and the check would pass regardless.
    EXPECT_NE ((juce::uint8) bytes[0], 0xef);
}

TEST_F (ThemeFiles, RoundTripKeepsNameAndColours)
{
    // The name holds both kinds of quote, "<", "&" and characters outside ASCII, which are the
    // ones that escaping or a wrong encoding would damage.
    const juce::String name (juce::CharPointer_UTF8 ("Mi tema <\xc3\xb1> & \"comillas\" 'y' \xe2\x80\x94 fin"));
    const Theme theme { name, distinctPalette() };
    // The file name is chosen apart from the theme's name, so the name read back must come from
    // the nombre attribute and not from the file.
    const auto f = tema::themeFileForName ("Mi tema");
    ASSERT_TRUE (tema::writeThemeFile (theme, f));
    EXPECT_TRUE (tema::themesFolder().isDirectory()); // created with its parents

    const auto back = tema::readThemeFile (f);
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->name, name);
    EXPECT_EQ (back->colours, theme.colours);

    // Attribute values are escaped by the writer.
    EXPECT_TRUE (f.loadFileAsString().contains ("&lt;"));
    EXPECT_TRUE (f.loadFileAsString().contains ("&amp;"));
}

TEST_F (ThemeFiles, NamesReadFromFilesLoseTheirControlCharacters)
{
    // Character references reach the name as the characters themselves; the name is painted.
    writeValid ("raro.frtema", distinctPalette(), "Mi&#28; tema&#30;&#9;");
    const auto read = tema::readThemeFile (themeFile ("raro.frtema"));
    ASSERT_TRUE (read.has_value());
    // The characters behind the three references are dropped, while the ordinary space between the
    // words stays.
    EXPECT_EQ (read->name, "Mi tema");
}

TEST_F (ThemeFiles, ReadingAcceptsLenientColourForms)
{
    // Upper case, no "#", spaces at both ends.
    auto p = distinctPalette();
    const auto f1 = writeText ("a.frtema", "<FRTEMA nombre=\"A\" fondo=\" 3CC8B4 \" panel=\"#0a0b0c\" placa=\"#202122\" acento=\"ABCDEF\""
                                           " destacado=\"#fedcba\" texto=\"#FFFFFF\" rotulos=\"000000\" secundario=\"#7f8081\"/>");
    auto t1 = tema::readThemeFile (f1);
    ASSERT_TRUE (t1.has_value());
    // The value was written as " 3CC8B4 ": the spaces are skipped, the hash is not required and
    // the alpha is filled in as 0xff.
    EXPECT_EQ (t1->colours[ColourRole::fondo].getARGB(), 0xff3cc8b4u);
    EXPECT_EQ (t1->colours[ColourRole::acento].getARGB(), 0xffabcdefu);

    // Extra attributes, child elements and text are ignored; version any or none.
    const auto f2 = writeText ("b.frtema", "<FRTEMA version=\"99\" extra=\"x\"" + validAttributes() + "><hijo a=\"1\"/>texto<!-- c --></FRTEMA>");
    auto t2 = tema::readThemeFile (f2);
    ASSERT_TRUE (t2.has_value());
    // validAttributes() without an argument writes distinctPalette(), which is also what p holds.
    EXPECT_EQ (t2->colours, p);

    // Without nombre: the file's base name.
    const auto f3 = writeText ("Sin nombre.frtema", "<FRTEMA" + validAttributes() + "/>");
    auto t3 = tema::readThemeFile (f3);
    ASSERT_TRUE (t3.has_value());
    EXPECT_EQ (t3->name, "Sin nombre");

    // A long nombre is cut to 60 characters.
    const auto f4 = writeValid ("c.frtema", p, juce::String::repeatedString ("n", 80));
    EXPECT_EQ (tema::readThemeFile (f4)->name, juce::String::repeatedString ("n", 60));

    // A long file name without nombre is cut as well.
    const auto f5 = writeText (juce::String::repeatedString ("m", 70) + ".frtema", "<FRTEMA" + validAttributes() + "/>");
    // The extension is taken off first and the remaining 70 characters are cut to 60, so no part
    // of ".frtema" ends up in the name.
    EXPECT_EQ (tema::readThemeFile (f5)->name, juce::String::repeatedString ("m", 60));

    // Comments and white space around the root, and a declaration, are fine.
    const auto f7 = writeText ("d.frtema", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- antes -->\n<FRTEMA" + validAttributes() + "/>\n<!-- despues -->\n\n");
    EXPECT_TRUE (tema::readThemeFile (f7).has_value());

    // A byte-order mark is fine.
    const auto f6 = writeText ("bom.frtema", juce::String (juce::CharPointer_UTF8 ("\xef\xbb\xbf")) + "<FRTEMA" + validAttributes() + "/>");
    // writeText() adds no mark of its own; the one in this file comes from the text passed to it.
    EXPECT_TRUE (tema::readThemeFile (f6).has_value());
}

TEST_F (ThemeFiles, MalformedFilesGiveNoTheme)
{
    const auto valid = validAttributes();
    // Builds the same text as validAttributes() but leaves out one role, so the missing attribute
    // is the only thing wrong with the document.
    auto without = [&] (const char* key)
    {
        auto p = distinctPalette();
        juce::String s;

        for (const auto role : allColourRoles)
            if (juce::String (colourRoleKey (role)) != key)
                s << " " << colourRoleKey (role) << "=\"" << tema::formatThemeColour (p[role]) << "\"";

        return s;
    };

    struct Case
    {
        const char* what;
        juce::String text;
    };

    // The replace() cases need "#404142" to be one of the colours of distinctPalette(). If it were
    // not, the text would stay valid and those cases would fail. "cut in a value" drops the last 4
    // characters, the closing quote and three digits. The entities of "entity bomb" would grow
    // tenfold per level, 10, 100 and then 1000 letters, but a document type is refused even when
    // its entities are not used, as "doctype" shows.
    const std::vector<Case> cases {
        { "empty", "" },
        { "not xml", "hello" },
        { "truncated", "<FRTEMA" + valid },
        { "cut in a value", "<FRTEMA" + valid.substring (0, valid.length() - 4) },
        { "cut in the end tag", "<FRTEMA" + valid + "></FRTE" },
        { "two roots", "<FRTEMA" + valid + "/><FRTEMA" + valid + "/>" },
        { "text after the root", "<FRTEMA" + valid + "/>junk>" },
        { "declaration only", "<?xml version=\"1.0\"?>" },
        { "unclosed", "<FRTEMA" + valid + ">" },
        { "lower-case root", "<frtema" + valid + "/>" },
        { "other root", "<TEMA" + valid + "/>" },
        { "wrapped", "<X><FRTEMA" + valid + "/></X>" },
        { "no secundario", "<FRTEMA" + without ("secundario") + "/>" },
        { "no fondo", "<FRTEMA" + without ("fondo") + "/>" },
        { "key with other case", "<FRTEMA Fondo=\"#000000\"" + without ("fondo") + "/>" },
        { "eight digits", "<FRTEMA" + valid.replace ("#404142", "#404142ff") + "/>" },
        { "three digits", "<FRTEMA" + valid.replace ("#404142", "#fff") + "/>" },
        { "non-hex", "<FRTEMA" + valid.replace ("#404142", "#40414g") + "/>" },
        { "empty colour", "<FRTEMA" + valid.replace ("#404142", "") + "/>" },
        { "doctype", "<!DOCTYPE FRTEMA [<!ENTITY a \"#000000\">]><FRTEMA" + valid + "/>" },
        { "entity bomb", "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><FRTEMA nombre=\"&c;\""
                             + valid + "/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The same file is overwritten on each round, so a case never sees the text of the one
        // before.
        const auto f = writeText ("bad.frtema", c.text);
        EXPECT_FALSE (tema::readThemeFile (f).has_value());
    }

    // Binary junk.
    const auto junk = themeFile ("junk.frtema");
    // A plain array without a terminating zero, so sizeof gives exactly the 6 bytes listed.
    const char bytes[] = { '\0', '\x01', '\xff', '\xfe', '<', 'F' };
    junk.replaceWithData (bytes, sizeof (bytes));
    EXPECT_FALSE (tema::readThemeFile (junk).has_value());

    // A valid theme with a zero byte after it: the framework's text stops at the zero and
    // would read the theme, with the bytes after it never checked.
    const auto validText = "<FRTEMA" + valid + "/>";
    // The size leaves out the string's terminator, so the block ends right after "/>".
    juce::MemoryBlock withZero (validText.toRawUTF8(), validText.getNumBytesAsUTF8());
    // The length is given explicitly because the literal starts with a zero byte, where a string
    // function would stop and append nothing.
    withZero.append ("\0\x19\xc8", 3);
    const auto zero = themeFile ("zero.frtema");
    ASSERT_TRUE (zero.replaceWithData (withZero.getData(), withZero.getSize()));
    EXPECT_FALSE (tema::readThemeFile (zero).has_value());
    // The counter-check: the same file without the three extra bytes is read, so they alone caused
    // the refusal above.
    ASSERT_TRUE (zero.replaceWithText (validText));
    EXPECT_TRUE (tema::readThemeFile (zero).has_value());
}

TEST_F (ThemeFiles, UnreadableThingsGiveNoTheme)
{
    // Missing, a folder, a folder named like a theme, the empty file object.
    EXPECT_FALSE (tema::readThemeFile (themeFile ("missing.frtema")).has_value());
    // The name has the right extension, so only the kind of the entry can tell it from a theme.
    ASSERT_TRUE (themeFile ("dir.frtema").createDirectory());
    EXPECT_FALSE (tema::readThemeFile (themeFile ("dir.frtema")).has_value());
    EXPECT_FALSE (tema::readThemeFile (juce::File()).has_value());

    // A named pipe is not read (reading it would block).
    const auto fifo = themeFile ("pipe.frtema");
    // Opening a pipe for reading waits for a writer, and there is none here. A reader that opened
    // the file before checking its kind would hang the test instead of failing it.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (tema::readThemeFile (fifo).has_value());

    // A symbolic link to a valid file is read like the file.
    const auto target = writeValid ("target.frtema");
    const auto link = themeFile ("link.frtema");
    ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (tema::readThemeFile (link).has_value());
}

TEST_F (ThemeFiles, FilesUpToSixtyFourKibibytesAreRead)
{
    // Unknown attributes are ignored, so the pad attribute can bring the file to any size without
    // affecting the theme.
    const auto head = "<FRTEMA" + validAttributes() + " pad=\"";
    const juce::String tail = "\"/>";
    // Counted in bytes, since the limit applies to the file's size: head, padding and tail add up
    // to exactly 65536.
    const int padding = 65536 - (int) head.getNumBytesAsUTF8() - (int) tail.getNumBytesAsUTF8();

    const auto exact = writeText ("exact.frtema", head + juce::String::repeatedString ("p", padding) + tail);
    // Confirms the size on disk first; otherwise an error in the padding would quietly move the
    // limit being tested.
    ASSERT_EQ (exact.getSize(), 65536);
    EXPECT_TRUE (tema::readThemeFile (exact).has_value());

    // One byte more than the file above, which pins the limit exactly: 65536 is accepted and 65537
    // is refused.
    const auto over = writeText ("over.frtema", head + juce::String::repeatedString ("p", padding + 1) + tail);
    ASSERT_EQ (over.getSize(), 65537);
    EXPECT_FALSE (tema::readThemeFile (over).has_value());

    const auto huge = writeText ("huge.frtema", head + juce::String::repeatedString ("p", 1 << 20) + tail);
    EXPECT_FALSE (tema::readThemeFile (huge).has_value());
}

TEST_F (ThemeFiles, TwoSavesUnderOneNameLeaveOneFileWithTheSecondColours)
{
    const auto f = tema::themeFileForName ("Doble");
    ASSERT_TRUE (tema::writeThemeFile ({ "Doble", tema::turquesa() }, f));
    ASSERT_TRUE (tema::writeThemeFile ({ "Doble", distinctPalette() }, f));

    EXPECT_EQ (allEntries (tema::themesFolder()), "Doble.frtema"); // no temporary files left
    // The name appears once in the folder, and its contents are those of the second save, not the
    // first.
    EXPECT_EQ (tema::readThemeFile (f)->colours, distinctPalette());
}

TEST_F (ThemeFiles, WritesReplaceTheFileWholeByRenamingATemporaryFile)
{
    const auto f = tema::themeFileForName ("Atomico");
    ASSERT_TRUE (tema::writeThemeFile ({ "Atomico", tema::turquesa() }, f));
    const auto before = f.loadFileAsString();

    // A second name for the old file's contents: writing in place would change them as well.
    const auto keep = tema::themesFolder().getChildFile ("keep.link");
    // This must be a hard link. A symbolic link would lead to whatever file has the name after the
    // second save and would show the new contents.
    ASSERT_EQ (link (f.getFullPathName().toRawUTF8(), keep.getFullPathName().toRawUTF8()), 0);

    // The struct keyword is required because stat is also the name of the function called below.
    struct stat st
    {
    };
    ASSERT_EQ (stat (f.getFullPathName().toRawUTF8(), &st), 0);
    const auto inodeBefore = st.st_ino;

    ASSERT_TRUE (tema::writeThemeFile ({ "Atomico", distinctPalette() }, f));
    ASSERT_EQ (stat (f.getFullPathName().toRawUTF8(), &st), 0);
    // The comparison is reliable because the hard link keeps the old file alive, so the file
    // system cannot give its inode number to the new one.
    EXPECT_NE (st.st_ino, inodeBefore); // a new file took the name
    EXPECT_EQ (keep.loadFileAsString(), before); // the old file was never touched
    EXPECT_EQ (tema::readThemeFile (f)->colours, distinctPalette());
    EXPECT_EQ (allEntries (tema::themesFolder()), "Atomico.frtema | keep.link");
}

TEST_F (ThemeFiles, FailedWritesLeaveNothingBehind)
{
    // The target is a folder: the write fails, the folder stays, no temporary file is left.
    const auto dir = tema::themesFolder().getChildFile ("Carpeta.frtema");
    // create() makes the missing parents as well, so this leaves a folder with something in it
    // under the target's name, which a rename cannot replace.
    ASSERT_TRUE (dir.getChildFile ("inside").create());
    EXPECT_FALSE (tema::writeThemeFile ({ "Carpeta", distinctPalette() }, dir));
    EXPECT_TRUE (dir.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (allEntries (tema::themesFolder()), "Carpeta.frtema");

    // A name too long for the file system.
    const auto tooLong = tema::themesFolder().getChildFile (juce::String::repeatedString ("l", 300) + ".frtema");
    // 300 letters and the 7 characters of the extension make 307 bytes, above the usual limit of
    // 255 for one name.
    EXPECT_FALSE (tema::writeThemeFile ({ "Largo", distinctPalette() }, tooLong));
    EXPECT_EQ (allEntries (tema::themesFolder()), "Carpeta.frtema");

    // The folder cannot be created (a file named Fenrothalume in Documents).
    tema::themesFolder().getParentDirectory().deleteRecursively();
    ASSERT_TRUE (tema::themesFolder().getParentDirectory().replaceWithText ("in the way"));
    EXPECT_FALSE (tema::writeThemeFile ({ "x", distinctPalette() }, tema::themeFileForName ("x")));
    EXPECT_TRUE (tema::themesFolder().getParentDirectory().existsAsFile());

    // themeFileForName() returns the empty file object for a name with nothing usable in it, so
    // the writer has to refuse it with false.
    EXPECT_FALSE (tema::writeThemeFile ({ "x", distinctPalette() }, juce::File()));
}

//==============================================================================
// Listing

TEST_F (ThemeFiles, ListingSortsNaturallyIgnoringCaseAndTakesOnlyThemeFiles)
{
    for (const char* name : { "tema 10.frtema", "Tema 2.frtema", "Verde.frtema", "azul.frtema", "Tema 1.frtema", "roto.frtema" })
        writeValid (name);

    themeFile ("roto.frtema").replaceWithText ("not a theme"); // listed all the same: listing reads nothing
    themeFile ("notes.txt").replaceWithText ("x");
    themeFile ("mayusculas.FRTEMA").replaceWithText ("x"); // Linux compares with case
    themeFile ("tema.frtema.bak").replaceWithText ("x");
    ASSERT_TRUE (themeFile ("carpeta.frtema").createDirectory());
    ASSERT_TRUE (themeFile ("sub").createDirectory());
    // A valid theme one level down. It must be missing from the result, because the listing does
    // not enter subfolders.
    writeValid ("sub/dentro.frtema");

    // Digits compare as numbers, so "Tema 2" comes before "tema 10" although the character "1"
    // sorts before "2". Case does not separate the names either: "azul" comes first and "Verde"
    // last.
    EXPECT_EQ (fileNames (tema::listThemeFiles()),
               "azul.frtema | roto.frtema | Tema 1.frtema | Tema 2.frtema | tema 10.frtema | Verde.frtema");

    for (const auto& f : tema::listThemeFiles())
        EXPECT_EQ (f.getParentDirectory(), tema::themesFolder());
}

TEST_F (ThemeFiles, ListingIsEmptyWithoutAFolderAndDoesNotCreateIt)
{
    EXPECT_TRUE (tema::listThemeFiles().isEmpty());
    EXPECT_FALSE (tema::themesFolder().exists());

    // A folder that exists but is empty must give the same result as no folder at all.
    ASSERT_TRUE (tema::themesFolder().createDirectory());
    EXPECT_TRUE (tema::listThemeFiles().isEmpty());
}

//==============================================================================
// Current theme, remembering, applying and restoring

TEST_F (ThemeFiles, ThemeFromCurrentNamesTheThemeByItsFile)
{
    auto t = tema::themeFromCurrent();
    // No theme file has been applied yet, so there is no file name to take a name from.
    EXPECT_TRUE (t.name.isEmpty());
    EXPECT_EQ (t.colours, tema::turquesa());

    // applyTheme() takes a file name and a palette and needs no such file on disk; this test
    // writes none.
    tema::applyTheme ("Mi tema.frtema", distinctPalette());
    t = tema::themeFromCurrent();
    EXPECT_EQ (t.name, "Mi tema");
    EXPECT_EQ (t.colours, distinctPalette());

    tema::applyTheme ("v1.2.frtema", distinctPalette());
    // Only the last extension is removed, so "v1.2.frtema" keeps its inner dot and becomes "v1.2".
    EXPECT_EQ (tema::themeFromCurrent().name, "v1.2");
    tema::applyTheme ("sinpunto", distinctPalette());
    EXPECT_EQ (tema::themeFromCurrent().name, "sinpunto");

    // Live colours of the editor count.
    auto live = distinctPalette();
    live[ColourRole::acento] = juce::Colour (0xff123456u);
    tema::setPalette (live);
    // The colours come from the palette in use at the time of the call, so a change made through
    // setPalette() is included although no theme was applied with it.
    EXPECT_EQ (tema::themeFromCurrent().colours, live);
}

TEST_F (ThemeFiles, StoringTheChoiceWritesTemaPropioAtOnce)
{
    tema::storeChosenTheme (settings, "Azul.frtema");
    // The settings file must exist as soon as the call returns, with no later save needed.
    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (storedChoice(), "Azul.frtema");

    tema::storeChosenTheme (settings, "");
    // An empty choice is stored as an empty value and the entry is not removed, otherwise
    // "<absent>" would come back.
    EXPECT_EQ (storedChoice(), "");
}

TEST_F (ThemeFiles, ApplyingAFileRemembersItAndAppliesItsColours)
{
    const auto f = writeValid ("Azul.frtema", distinctPalette(), "Nombre interno");
    ASSERT_TRUE (tema::applyThemeFile (settings, f));

    EXPECT_EQ (storedChoice(), "Azul.frtema");
    EXPECT_EQ (tema::currentThemeFile(), "Azul.frtema"); // the file name, not nombre
    EXPECT_EQ (tema::palette(), distinctPalette());
    // Applying a file raises the generation once, not separately for the palette and the file
    // name.
    EXPECT_EQ (tema::generation(), 1);
}

TEST_F (ThemeFiles, ApplyingABadFileChangesNothing)
{
    // An earlier choice is stored first, so that the check below can tell an entry left alone from
    // one that was cleared.
    tema::storeChosenTheme (settings, "Previo.frtema");
    // Well-formed XML with the right root but no colours, so it is the theme check that refuses it
    // and not the parser.
    const auto f = writeText ("Roto.frtema", "<FRTEMA/>");

    EXPECT_FALSE (tema::applyThemeFile (settings, f));
    EXPECT_FALSE (tema::applyThemeFile (settings, themeFile ("missing.frtema")));
    EXPECT_EQ (storedChoice(), "Previo.frtema");
    // A generation still at 0 shows that nothing was applied, not even for a moment and then taken
    // back.
    EXPECT_EQ (tema::generation(), 0);
    EXPECT_EQ (tema::palette(), tema::turquesa());
    EXPECT_TRUE (tema::currentThemeFile().isEmpty());
}

TEST_F (ThemeFiles, RestoringWithoutAChoiceAppliesTurquesa)
{
    tema::setPalette (distinctPalette()); // unsaved live colours are discarded
    tema::restoreChosenTheme (settings);
    EXPECT_EQ (tema::palette(), tema::turquesa());
    EXPECT_TRUE (tema::currentThemeFile().isEmpty());
    // The count is 1 and not 2: setPalette() does not raise the generation, only the restore does.
    EXPECT_EQ (tema::generation(), 1);
    // Falling back to turquesa does not record it as a choice, so no settings file is written.
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (ThemeFiles, RestoringAppliesTheRememberedTheme)
{
    writeValid ("Azul.frtema");
    tema::storeChosenTheme (settings, "Azul.frtema");

    tema::restoreChosenTheme (settings);
    EXPECT_EQ (tema::currentThemeFile(), "Azul.frtema");
    EXPECT_EQ (tema::palette(), distinctPalette());
    EXPECT_EQ (tema::generation(), 1);
}

TEST_F (ThemeFiles, ADeletedRememberedFileFallsBackToTurquesaAndComesBackLater)
{
    const auto f = writeValid ("Azul.frtema");
    ASSERT_TRUE (tema::applyThemeFile (settings, f));
    ASSERT_TRUE (f.deleteFile());

    tema::restoreChosenTheme (settings);
    EXPECT_EQ (tema::palette(), tema::turquesa());
    EXPECT_TRUE (tema::currentThemeFile().isEmpty());
    // The first step came from applyThemeFile() and the second from this restore; falling back
    // counts as applying a theme.
    EXPECT_EQ (tema::generation(), 2);
    EXPECT_EQ (storedChoice(), "Azul.frtema"); // the entry stays

    // The file is back: the next editor applies it again.
    writeValid ("Azul.frtema");
    tema::restoreChosenTheme (settings);
    EXPECT_EQ (tema::currentThemeFile(), "Azul.frtema");
    EXPECT_EQ (tema::palette(), distinctPalette());
    EXPECT_EQ (tema::generation(), 3);

    // A remembered file that has gone bad falls back the same way.
    themeFile ("Azul.frtema").replaceWithText ("<FRTEMA/>");
    tema::restoreChosenTheme (settings);
    EXPECT_EQ (tema::palette(), tema::turquesa());
    // The entry survives an unreadable file just as it survived the deleted one, so repairing the
    // file is enough to get the theme back.
    EXPECT_EQ (storedChoice(), "Azul.frtema");
}

TEST_F (ThemeFiles, RememberedPathsAreNeverFollowed)
{
    // Valid themes wherever a path might lead.
    writeValid ("x.frtema");
    // With valid themes at the places these paths lead to, following one would succeed and show
    // distinctPalette(). If the files were missing, the fallback to turquesa would prove nothing
    // about the name.
    writeValid ("sub/x.frtema");
    const auto outside = tema::themesFolder().getParentDirectory().getChildFile ("x.frtema");
    outside.replaceWithText (themeFile ("x.frtema").loadFileAsString());
    // Makes sure the file outside the folder is a readable theme, so a later refusal can only be
    // due to the stored value.
    ASSERT_TRUE (tema::readThemeFile (outside).has_value());

    const char* const stored[] = {
        "..\\x.frtema",
        "../x.frtema",
        "sub/x.frtema",
        "sub\\x.frtema",
        "./x.frtema",
        "../Temas/x.frtema",
        "x.frtema/",
        " x.frtema",
        "x.frtema ",
        "x.frtema.",
        "C:x.frtema",
        "x:frtema",
        "/tmp/x.frtema",
        "~/Documents/Fenrothalume/Temas/x.frtema",
        "x\x01.frtema",
        "\tx.frtema",
        "..",
        ".",
    };

    // A full path to the valid file inside the folder is not a plain name either.
    juce::StringArray values (stored, (int) std::size (stored));
    // The target here is the very file that the plain name "x.frtema" selects at the end, which
    // shows that the form of the value decides and not the place it leads to.
    values.add (themeFile ("x.frtema").getFullPathName());
    values.add (outside.getFullPathName());

    for (const auto& value : values)
    {
        SCOPED_TRACE (value.toStdString());
        EXPECT_FALSE (tema::isPlainThemeFileName (value));
        tema::storeChosenTheme (settings, value);
        // Puts another palette and file name in place first. Without this, turquesa would already
        // be in use from the previous round and the checks after the restore would pass even if it
        // did nothing.
        tema::applyTheme ("previo.frtema", distinctPalette());
        tema::restoreChosenTheme (settings);
        EXPECT_EQ (tema::palette(), tema::turquesa());
        EXPECT_TRUE (tema::currentThemeFile().isEmpty());
        EXPECT_EQ (storedChoice(), value); // left as it was
    }

    // The plain name itself works.
    EXPECT_TRUE (tema::isPlainThemeFileName ("x.frtema"));
    // The same file is now restored through its bare name, so the refusals above were not caused
    // by the file.
    tema::storeChosenTheme (settings, "x.frtema");
    tema::restoreChosenTheme (settings);
    EXPECT_EQ (tema::currentThemeFile(), "x.frtema");
}

TEST_F (ThemeFiles, ANameBeginningWithATildeIsSavedListedAndRestoredInTheFolder)
{
    // The framework reads a leading "~" as a home folder; for theme names it is a character.
    for (const char* typed : { "~Mi tema", "~", "~root", "~/x" })
    {
        SCOPED_TRACE (typed);
        // For "~/x" the slash is removed and the tilde kept, so the name is "~x".
        const auto name = tema::sanitiseThemeName (typed);
        const auto f = tema::themeFileForName (typed);
        ASSERT_NE (f, juce::File());
        // Had the tilde been expanded, the file would lie in a home folder or be one, and its
        // parent would not be the themes folder.
        EXPECT_EQ (f.getParentDirectory(), tema::themesFolder());
        EXPECT_EQ (f.getFileName(), name + ".frtema");

        ASSERT_TRUE (tema::writeThemeFile ({ name, distinctPalette() }, f));
        // The listing must return an equal file object, so it has to treat the tilde the same way
        // as themeFileForName().
        EXPECT_TRUE (tema::listThemeFiles().contains (f)) << fileNames (tema::listThemeFiles());

        ASSERT_TRUE (tema::applyThemeFile (settings, f));
        // Returns the palette to the default but leaves the stored choice alone, so the checks
        // below can only pass if the restore finds the file again by its name.
        tema::applyDefaultTheme();
        tema::restoreChosenTheme (settings);
        EXPECT_EQ (tema::currentThemeFile(), f.getFileName());
        EXPECT_EQ (tema::palette(), distinctPalette());
    }
}

TEST_F (ThemeFiles, RestoringAcceptsAnyListedNameUpToTheFileSystemsLimit)
{
    // Chosen from the menu: a listed file whose name is longer than a saved one could be.
    const auto longName = juce::String::repeatedString ("L", 100) + ".frtema";
    // The name has 107 characters with its extension, well above the 60 the sanitiser allows, as
    // can happen with a file copied in by hand.
    const auto f = writeValid (longName);
    ASSERT_TRUE (tema::applyThemeFile (settings, f));
    tema::applyDefaultTheme();

    tema::restoreChosenTheme (settings);
    EXPECT_EQ (tema::currentThemeFile(), longName);

    // 256 one-byte letters are one more than the 255 bytes a file name may have.
    EXPECT_FALSE (tema::isPlainThemeFileName (juce::String::repeatedString ("L", 256)));
    // The sanitiser would have saved this theme as "_CON.frtema", so the bare device name is
    // refused on restoring as well.
    EXPECT_FALSE (tema::isPlainThemeFileName ("CON.frtema"));
    EXPECT_FALSE (tema::isPlainThemeFileName (""));
}
