// SPDX-License-Identifier: AGPL-3.0-or-later
#include "ThemeFiles.h"

#include "plugin/Identity.h"
#include "plugin/OutsideFile.h"
#include "plugin/SafeXml.h"
#include "plugin/StagedFile.h"
#include "plugin/UserSettings.h"
#include "ui/PlainTextFilter.h"

#include <algorithm>

namespace ui::tema
{
namespace
{
    /** The characters that juce::File::createLegalFileName removes. */
    constexpr const char* illegalFileNameCharacters = "\"#@,;:<>*^|?\\/";

    /** Longest file name that is looked up in the themes folder, in UTF-8 bytes (NAME_MAX). */
    constexpr int maxFileNameBytes = 255;

    using ui::PlainTextFilter;

    bool containsControlCharacter (const juce::String& s) { return PlainTextFilter::containsControlCharacter (s); }
    juce::String removeControlCharacters (const juce::String& s) { return PlainTextFilter::removeControlCharacters (s); }

    juce::String withoutTrailingDotsAndSpaces (const juce::String& s)
    {
        return s.trimCharactersAtEnd (". ");
    }

    /** Windows device names (CON, NUL, COM1 …), which stay devices whatever extension follows
        them; compared without regard to case, on the part before the first dot. */
    bool isReservedDeviceName (const juce::String& name)
    {
        const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd();

        for (const char* reserved : { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$" })
            if (stem.equalsIgnoreCase (reserved))
                return true;

        if (stem.length() == 4 && (stem.startsWithIgnoreCase ("COM") || stem.startsWithIgnoreCase ("LPT")))
        {
            const auto last = stem[3];

            // COM0–COM9, LPT0–LPT9 and the superscript digits ¹ ² ³.
            if ((last >= '0' && last <= '9') || last == 0xb9 || last == 0xb2 || last == 0xb3)
                return true;
        }

        return false;
    }

    std::function<void (const juce::File&)>& folderOpener()
    {
        static std::function<void (const juce::File&)> opener;
        return opener;
    }

    /** A file of this name directly inside the folder. The framework takes a name beginning
        with "~" for a path from a home folder; after "./" it is an ordinary first character. */
    juce::File fileInFolder (const juce::File& folder, const juce::String& fileName)
    {
        const auto file = folder.getChildFile ("./" + fileName);
        return file.getParentDirectory() == folder ? file : juce::File();
    }

    /** Hidden, and never matched by the listing's pattern; readable by all, as the framework's
        own file streams make files. */
    constexpr StagedFile::Temporary temporaryThemeFile { ".frtema-", ".tmp", 0644 };
} // namespace

juce::File themesFolder()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // Without a documents folder there is no themes folder (rather than one at the root).
    if (documents == juce::File())
        return {};

    return documents.getChildFile (Identity::manufacturer).getChildFile ("Temas");
}

juce::String sanitiseThemeName (const juce::String& typedName)
{
    // Each step works on what the one before left, so their order is part of the result.
    auto name = typedName.trim();
    name = juce::File::createLegalFileName (name);
    name = removeControlCharacters (name);
    name = withoutTrailingDotsAndSpaces (name);
    name = name.substring (0, maxThemeNameLength);

    // Hardening: the result is a fixed point. Cutting or removing characters can leave white
    // space at either end or a dot at the end again, and a Windows device name is never a
    // file name of its own.
    for (;;)
    {
        auto next = withoutTrailingDotsAndSpaces (name.trim());

        if (isReservedDeviceName (next))
            next = withoutTrailingDotsAndSpaces (("_" + next).substring (0, maxThemeNameLength));

        if (next == name)
            return name;

        name = next;
    }
}

juce::File themeFileForName (const juce::String& typedName)
{
    const auto name = sanitiseThemeName (typedName);
    const auto folder = themesFolder();

    if (name.isEmpty() || folder == juce::File())
        return {};

    return fileInFolder (folder, name + themeFileExtension);
}

bool isPlainThemeFileName (const juce::String& fileName)
{
    return fileName.isNotEmpty()
           && fileName == fileName.trim()
           && ! fileName.containsAnyOf (illegalFileNameCharacters)
           && ! containsControlCharacter (fileName)
           && withoutTrailingDotsAndSpaces (fileName) == fileName
           && static_cast<int> (fileName.getNumBytesAsUTF8()) <= maxFileNameBytes
           && ! isReservedDeviceName (fileName);
}

bool parseThemeColour (const juce::String& text, juce::Colour& result)
{
    auto digits = text.trim();

    if (digits.startsWithChar ('#'))
        digits = digits.substring (1);

    if (digits.length() != 6 || ! digits.containsOnly ("0123456789abcdefABCDEF"))
        return false;

    result = juce::Colour (0xff000000u | static_cast<juce::uint32> (digits.getHexValue32()));
    return true;
}

juce::String formatThemeColour (juce::Colour colour)
{
    return "#" + juce::String::toHexString (static_cast<int> (colour.getARGB() & 0xffffffu)).paddedLeft ('0', 6);
}

namespace
{
    std::unique_ptr<juce::XmlElement> themeElement (const Theme& theme)
    {
        auto root = std::make_unique<juce::XmlElement> (themeRootTag);
        root->setAttribute ("version", "1");
        root->setAttribute ("nombre", theme.name.substring (0, maxThemeNameLength));

        for (const auto role : allColourRoles)
            root->setAttribute (colourRoleKey (role), formatThemeColour (theme.colours[role]));

        return root;
    }
} // namespace

namespace
{
    /** The framework's parser forgives documents that are not well-formed in two ways that a
        damaged file shows: text that simply stops inside the root element (a file cut short
        while being copied) parses without an error, and whatever follows the root element
        (a second document appended, say) is never looked at. This checks both: the text ends
        with the '>' of the root element or of a comment after it, and parsed inside an
        enclosing element it yields exactly one element and no other text. */
    bool hasOneCompleteRootElement (const juce::String& text)
    {
        auto body = text.trim();

        if (! body.endsWithChar ('>'))
            return false;

        // The XML declaration may only come first; it cannot go inside the enclosing element.
        if (body.startsWith ("<?xml"))
            body = body.fromFirstOccurrenceOf ("?>", false, false);

        juce::XmlDocument wrapped ("<kavro-document>" + body + "</kavro-document>");
        const auto outer = wrapped.getDocumentElement();

        if (outer == nullptr || wrapped.getLastParseError().isNotEmpty())
            return false;

        int elements = 0;

        for (auto* child : outer->getChildIterator())
        {
            if (child->isTextElement())
            {
                if (child->getText().trim().isNotEmpty())
                    return false;
            }
            else
            {
                ++elements;
            }
        }

        return elements == 1;
    }
} // namespace

std::optional<Theme> readThemeFile (const juce::File& file)
{
    // Only a regular file (not a folder, device or pipe) of at most 64 KiB is read.
    const auto data = OutsideFile::read (file, maxThemeFileBytes);

    if (! data)
        return std::nullopt;

    // The whole document must parse, root element exactly FRTEMA. The framework's strings and
    // XML parser trust their text to be UTF-8: a broken sequence (also one after a zero byte,
    // which no text file holds) makes them read past the buffer, so such a file is no theme.
    // Then the gate every outside document passes: no document type (entity expansion can blow
    // a small file up to gigabytes), no processing instruction after the declaration, only
    // complete references, and no deep nesting.
    if (! SafeXml::isPlainUtf8Text (data->getData(), data->getSize()))
        return std::nullopt;

    const auto text = juce::MemoryInputStream (*data, false).readEntireStreamAsString();

    if (! SafeXml::isSafeForXmlParser (text))
        return std::nullopt;

    juce::XmlDocument document (text);
    const auto root = document.getDocumentElement();

    if (root == nullptr || root->getTagName() != themeRootTag)
        return std::nullopt;

    if (document.getLastParseError().isNotEmpty() || ! hasOneCompleteRootElement (text))
        return std::nullopt;

    // The name: nombre, or the file name without its extension; at most 60 characters.
    Theme theme;
    // Control characters are dropped: the name is painted and edited.
    theme.name = removeControlCharacters (root->hasAttribute ("nombre") ? root->getStringAttribute ("nombre")
                                                                        : file.getFileNameWithoutExtension())
                     .substring (0, maxThemeNameLength);

    // The colours: every role, in order; attribute names with their case. The first bad value
    // rejects the file.
    for (const auto role : allColourRoles)
    {
        juce::Colour c;

        if (! parseThemeColour (root->getStringAttribute (colourRoleKey (role)), c))
            return std::nullopt;

        theme.colours[role] = c;
    }

    return theme;
}

bool writeThemeFile (const Theme& theme, const juce::File& file)
{
    if (file == juce::File())
        return false;

    const auto root = themeElement (theme);

    // The folder, with any missing parents; a failure shows as a failed write below.
    const auto folder = file.getParentDirectory();
    folder.createDirectory();

    if (! folder.isDirectory())
        return false;

    // Written beside the target and renamed over it: an existing file is replaced whole or not
    // at all, and an interrupted write leaves no half-written theme behind. Nothing replaces
    // it before the whole document is on the disk (a full disk or a file size limit cuts it).
    juce::MemoryOutputStream document;
    root->writeTo (document, juce::XmlElement::TextFormat());
    StagedFile staged (folder.getFullPathName().toStdString(), file.getFileName().toStdString(), temporaryThemeFile);

    return staged.isOpen() && staged.append (document.getData(), document.getDataSize()) && staged.sync()
           && staged.isComplete (static_cast<juce::int64> (document.getDataSize())) && staged.commit();
}

juce::Array<juce::File> listThemeFiles()
{
    const auto folder = themesFolder();

    if (folder == juce::File() || ! folder.isDirectory())
        return {};

    auto files = folder.findChildFiles (juce::File::findFiles, false, themeFilePattern);

    // The framework's Linux directory scan matches the pattern without regard to case; the
    // file system's own rule is to regard it (X.FRTEMA is not a theme file there).
    // A name that is not UTF-8 (written on a Latin-1 system) reads with U+FFFD in place of
    // its odd bytes and then names no file: it could never be opened, so it is not offered.
    // A name that the restore check refuses (a comma, a leading space …) is not offered
    // either: chosen, it would apply now and be lost at the next start or cancel.
    files.removeIf ([] (const juce::File& f)
                    { return ! f.getFileName().matchesWildcard (themeFilePattern, ! juce::File::areFileNamesCaseSensitive())
                             || ! isPlainThemeFileName (f.getFileName())
                             || ! f.existsAsFile(); });

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               {
        const auto byName = a.getFileName().compareNatural (b.getFileName(), false);

        // Names equal but for case keep a fixed order, whatever order the folder gives.
        return byName != 0 ? byName < 0 : a.getFileName().compare (b.getFileName()) < 0; });

    return files;
}

Theme themeFromCurrent()
{
    Theme theme;
    theme.name = removeControlCharacters (currentThemeFile().upToLastOccurrenceOf (".", false, false));
    theme.colours = palette();
    return theme;
}

void storeChosenTheme (UserSettings& settings, const juce::String& fileName)
{
    const auto file = settings.openFile();
    file->setValue (chosenThemeKey, fileName);
    file->saveIfNeeded();
}

bool applyThemeFile (UserSettings& settings, const juce::File& file)
{
    const auto theme = readThemeFile (file);

    if (! theme.has_value())
        return false;

    const auto fileName = file.getFileName();
    storeChosenTheme (settings, fileName);
    applyTheme (fileName, theme->colours);
    return true;
}

void restoreChosenTheme (UserSettings& settings)
{
    juce::String stored;
    {
        const auto file = settings.openFile();
        stored = file->getValue (chosenThemeKey, {});
    }

    std::optional<Theme> theme;

    // Only a plain file name is looked up, and only inside the themes folder.
    if (isPlainThemeFileName (stored))
    {
        const auto folder = themesFolder();

        if (folder != juce::File())
        {
            if (const auto file = fileInFolder (folder, stored); file != juce::File())
                theme = readThemeFile (file);
        }
    }

    if (theme.has_value())
        applyTheme (stored, theme->colours);
    else
        applyDefaultTheme();
}

void openThemesFolder()
{
    const auto folder = themesFolder();

    if (folder == juce::File())
        return;

    folder.createDirectory();

    if (! folder.isDirectory())
        return;

    if (const auto& opener = folderOpener())
        opener (folder);
    else
        folder.startAsProcess();
}

void setFolderOpenerForTesting (std::function<void (const juce::File&)> opener)
{
    folderOpener() = std::move (opener);
}
} // namespace ui::tema
