// SPDX-License-Identifier: AGPL-3.0-or-later
// The per-user settings file, its language and tips caches, and the parameter
// names that follow the language.
#include "support/FreshUser.h"

#include "plugin/KavroAudioProcessor.h"

using namespace uitest;

namespace
{
/** The raw XML of the settings file: the framework's PROPERTIES with VALUE name/val. */
std::unique_ptr<juce::XmlElement> readSettingsXml (const juce::File& f)
{
    return juce::XmlDocument::parse (f);
}

juce::String storedValue (const juce::File& f, const juce::String& key)
{
    if (auto xml = readSettingsXml (f))
        for (auto* v : xml->getChildWithTagNameIterator ("VALUE"))
            if (v->getStringAttribute ("name") == key)
                return v->getStringAttribute ("val");

    return "<absent>";
}

juce::StringArray polarityNames()
{
    KavroAudioProcessor processor;
    return { processor.invLParam.getName (100), processor.invRParam.getName (100) };
}
} // namespace

class Settings : public FreshUser
{
protected:
    UserSettings& settings = UserSettings::instance();
};

TEST_F (Settings, FileIsKavroSettingsInFenrothalumeWithTheseOptions)
{
    const auto options = settings.fileOptions();
    EXPECT_EQ (options.applicationName, "Kavro");
    EXPECT_STREQ (settings.appName, "Kavro");
    EXPECT_EQ (options.filenameSuffix, ".settings");
    EXPECT_EQ (options.folderName, "Fenrothalume");
    EXPECT_EQ (options.osxLibrarySubFolder, "Application Support");
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.doNotSave);
    EXPECT_EQ (options.millisecondsBeforeSaving, -1);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (options.processLock, nullptr);

    EXPECT_EQ (settingsFile().getFileName(), "Kavro.settings");
    EXPECT_EQ (settingsFile().getParentDirectory().getFileName(), "Fenrothalume");

    // Each access is a fresh object.
    EXPECT_NE (settings.openFile().get(), nullptr);
    EXPECT_NE (settings.openFile(), settings.openFile());
}

TEST_F (Settings, SystemLanguageBeginningWithEsMeansSpanish)
{
    for (const char* code : { "es", "ES", "Es", "es_ES", "es_xx", "es-419", "esp" })
        EXPECT_EQ (UserSettings::defaultLanguageFor (code), Language::spanish) << code;

    for (const char* code : { "en", "", "de", "fr", "pt_BR", "e", "s", "ca", "eu", " es", "en_ES" })
        EXPECT_EQ (UserSettings::defaultLanguageFor (code), Language::english) << code;
}

TEST_F (Settings, WithoutAFileTheSystemLanguageDecides)
{
    struct Case
    {
        const char* system;
        bool english;
    };

    for (const auto& c : { Case { "es", false }, Case { "ES", false }, Case { "es_xx", false }, Case { "en", true }, Case { "", true }, Case { "de", true } })
    {
        SCOPED_TRACE (c.system);
        settings.resetCachesForTesting();
        setSystemLanguage (c.system);
        EXPECT_EQ (settings.isEnglish(), c.english);

        // Read once: a file written behind the process's back changes nothing.
        writeSettings ({ { "lang", c.english ? "0" : "1" } });
        EXPECT_EQ (settings.isEnglish(), c.english);
        ASSERT_TRUE (settingsFile().deleteFile());
    }

    // The machine's own answer, whatever it is, goes the same way.
    settings.resetCachesForTesting();
    UserSettings::setSystemLanguageForTesting ({});
    EXPECT_EQ (settings.language(), UserSettings::defaultLanguageFor (juce::SystemStats::getUserLanguage()));
}

TEST_F (Settings, StoredLanguageOverridesTheSystem)
{
    struct Case
    {
        const char* stored;
        const char* system;
        bool english;
    };

    for (const auto& c : { Case { "0", "en", false }, Case { "1", "es", true }, Case { "2", "en", false }, Case { "2", "es", false }, Case { "abc", "en", false }, Case { "-1", "en", false }, Case { "1", "en", true }, Case { "0", "es", false } })
    {
        SCOPED_TRACE (std::string (c.stored) + " / " + c.system);
        writeSettings ({ { "lang", c.stored } });
        settings.resetCachesForTesting();
        setSystemLanguage (c.system);
        EXPECT_EQ (settings.isEnglish(), c.english);

        // Read once, then cached.
        writeSettings ({ { "lang", c.english ? "0" : "1" } });
        EXPECT_EQ (settings.isEnglish(), c.english);
    }
}

TEST_F (Settings, TipsAreOnUnlessStoredAsZero)
{
    settings.resetCachesForTesting();
    EXPECT_TRUE (settings.tipsEnabled()); // no file

    struct Case
    {
        const char* stored;
        bool on;
    };

    for (const auto& c : { Case { "0", false }, Case { "7", true }, Case { "1", true }, Case { "-3", true }, Case { "off", false } })
    {
        SCOPED_TRACE (c.stored);
        writeSettings ({ { "tips", c.stored } });
        settings.resetCachesForTesting();
        EXPECT_EQ (settings.tipsEnabled(), c.on);

        // Read once, then cached.
        writeSettings ({ { "tips", c.on ? "0" : "1" } });
        EXPECT_EQ (settings.tipsEnabled(), c.on);
    }
}

TEST_F (Settings, ReadingDoesNotCreateTheFile)
{
    setSystemLanguage ("es");
    EXPECT_FALSE (settings.isEnglish());
    EXPECT_TRUE (settings.tipsEnabled());
    EXPECT_EQ (polarityNames()[0], "Polaridad L");

    EXPECT_FALSE (settingsFile().exists());
    EXPECT_FALSE (settingsFile().getParentDirectory().exists());
}

TEST_F (Settings, FlagsAreReadOncePerProcess)
{
    setSystemLanguage ("en");
    EXPECT_TRUE (settings.isEnglish());
    EXPECT_TRUE (settings.tipsEnabled());

    // Another process changes the file: this process keeps what it read first.
    writeSettings ({ { "lang", "0" }, { "tips", "0" } });
    setSystemLanguage ("es");
    EXPECT_TRUE (settings.isEnglish());
    EXPECT_TRUE (settings.tipsEnabled());
}

TEST_F (Settings, SettersWriteAtOnceAndTheCacheAnswersAtOnce)
{
    setSystemLanguage ("es");
    ASSERT_FALSE (settings.isEnglish());

    // The language button.
    settings.setLanguage (nextLanguage (settings.language()));
    EXPECT_TRUE (settings.isEnglish());
    ASSERT_TRUE (settingsFile().existsAsFile()); // written before setLanguage returned
    EXPECT_EQ (storedValue (settingsFile(), "lang"), "1");

    auto xml = readSettingsXml (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");

    settings.setLanguage (nextLanguage (settings.language()));
    EXPECT_FALSE (settings.isEnglish());
    EXPECT_EQ (storedValue (settingsFile(), "lang"), "0");

    // The tips button.
    ASSERT_TRUE (settings.tipsEnabled());
    settings.setTipsEnabled (! settings.tipsEnabled());
    EXPECT_FALSE (settings.tipsEnabled());
    EXPECT_EQ (storedValue (settingsFile(), "tips"), "0");
    EXPECT_EQ (storedValue (settingsFile(), "lang"), "0"); // other keys stay

    // A fresh process reads what was written.
    settings.resetCachesForTesting();
    setSystemLanguage ("en");
    EXPECT_FALSE (settings.isEnglish());
    EXPECT_FALSE (settings.tipsEnabled());
}

TEST_F (Settings, SettersKeepTheThemeKey)
{
    writeSettings ({ { "temaPropio", "Mi tema.frtema" } });
    settings.setTipsEnabled (false);
    EXPECT_EQ (storedValue (settingsFile(), "temaPropio"), "Mi tema.frtema");
    EXPECT_EQ (settings.openFile()->getValue ("temaPropio"), "Mi tema.frtema");
}

TEST_F (Settings, AFailedSaveStillChangesTheCache)
{
    // A file where the settings folder should be: the save fails, silently.
    ASSERT_TRUE (settingsFile().getParentDirectory().replaceWithText ("not a folder"));
    setSystemLanguage ("es");

    settings.setLanguage (Language::english);
    EXPECT_TRUE (settings.isEnglish());
    EXPECT_TRUE (settingsFile().getParentDirectory().existsAsFile());
}

TEST_F (Settings, UnreadableOrMalformedFileBehavesAsNoKeys)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());

    for (const char* content : { "", "garbage <<<", "<PROPERTIES><VALUE name=\"lang\" val=\"1\"", "\x01\x02\x03" })
    {
        SCOPED_TRACE (content);
        ASSERT_TRUE (settingsFile().replaceWithText (content));
        settings.resetCachesForTesting();
        setSystemLanguage ("es");
        EXPECT_FALSE (settings.isEnglish());
        EXPECT_TRUE (settings.tipsEnabled());
    }
}

TEST_F (Settings, ParameterNamesFollowTheLanguageWhenTheProcessorIsConstructed)
{
    setSystemLanguage ("es");
    auto spanish = std::make_unique<KavroAudioProcessor>();
    EXPECT_EQ (spanish->invLParam.getName (100), "Polaridad L");
    EXPECT_EQ (spanish->invRParam.getName (100), "Polaridad R");

    // Switching the language later does not rename existing processors' parameters...
    settings.setLanguage (Language::english);
    EXPECT_EQ (spanish->invLParam.getName (100), "Polaridad L");

    // ...a processor constructed afterwards gets the new names.
    KavroAudioProcessor english;
    EXPECT_EQ (english.invLParam.getName (100), "Polarity L");
    EXPECT_EQ (english.invRParam.getName (100), "Polarity R");

    // The other three names are the same in both languages.
    for (auto* p : { (juce::AudioProcessor*) spanish.get(), (juce::AudioProcessor*) &english })
    {
        const auto& params = p->getParameters();
        EXPECT_EQ (params[0]->getName (100), "Trim");
        EXPECT_EQ (params[3]->getName (100), "Mono");
        EXPECT_EQ (params[4]->getName (100), "Balance");
    }

    // A stored Spanish choice on an English system.
    writeSettings ({ { "lang", "0" } });
    settings.resetCachesForTesting();
    setSystemLanguage ("en");
    EXPECT_EQ (polarityNames(), juce::StringArray ({ "Polaridad L", "Polaridad R" }));
}

TEST_F (Settings, ValueHoldingMarkupIsReadWithoutHarm)
{
    // The framework keeps a VALUE's child element as that element's text on one line; an
    // element after text inside it, with an element of its own, must not stop the reading.
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"x\"><a>t<b><c/></b></a></VALUE>"
                                                 "<VALUE name=\"tips\" val=\"0\"/></PROPERTIES>"));
    settings.resetCachesForTesting();
    EXPECT_FALSE (settings.tipsEnabled());
    EXPECT_EQ (settings.openFile()->getValue ("x"), "<a>t<b><c/></b></a>");
}
