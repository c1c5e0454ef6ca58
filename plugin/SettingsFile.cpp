// SPDX-License-Identifier: AGPL-3.0-or-later
#include "SettingsFile.h"

#include "OutsideFile.h"
#include "SafeXml.h"

namespace SettingsFile
{
bool isSafeContent (const juce::MemoryBlock& bytes)
{
    // The file is XML text, which never holds a NUL byte. The framework also reads its own
    // binary form (a file beginning "PROP" or "CROP"), whose strings are taken unchecked, so
    // a file with a NUL is damaged like any other.
    return SafeXml::isPlainUtf8Text (bytes.getData(), bytes.getSize())
           && SafeXml::isSafeForXmlParser (bytes.toString());
}

void setAsideIfDamaged (const juce::File& file)
{
    if (file.isDirectory() || (! file.exists() && ! file.isSymbolicLink()))
        return;

    if (const auto bytes = OutsideFile::read (file, maxBytes); bytes && isSafeContent (*bytes))
        return;

    const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");

    if (! file.moveFileTo (aside))
        file.deleteFile();
}
} // namespace SettingsFile
