/*
 * Checks how the settings file is written at first run and read back by each reader: the
 * application settings, the unattended sender's settings, the Options dialog's controller, and the
 * main window's placement and start-up values. Each test seeds the fixture's Plenvox.ini with
 * put() or a writer, then compares what the readers return. Loops that set one key per case delete
 * that key first, so a value from the previous case cannot carry into the next.
 */
#include "shellfixture.h"

#include "shell/applicationsettings.h"
#include "shell/mainwindowsettings.h"
#include "shell/optionscontroller.h"
#include "shell/settingsfile.h"

#include "platform/profile.h"
#include "sender/clsmain.h"
#include "support/scriptedprompts.h"

#include <gtest/gtest.h>

namespace {

// Section that holds the application keys; the window placement keys live in a separate Defaults
// section.
const QString kApp = QStringLiteral("ApplicationDefaults");

class Settings : public ShellTest
{
  protected:
    // Writes the raw text through Profile rather than SettingsFile, so readers see exactly what
    // was given, an empty value included. Because it is a fatal assertion inside a helper, a
    // failed write ends only this call, not the calling test.
    void put(const QString &section, const QString &key, const QString &value)
    {
        ASSERT_TRUE(Profile::writeString(settingsFile().path(), section, key, value));
    }
};

TEST_F(Settings, FirstRunFileHoldsTheFourteenKeysInOrder)
{
    // The fourteen keys must come out in this order and be the file's only section; the startup
    // test counts the same fourteen.
    WriteDefaultSettings(settingsFile(), state.settings);
    const QStringList expected = {"MailServer",       "SMTPPort",
                                  "WordWrapSize",     "CheckIfDomainWantsTextOnly",
                                  "DomainsToCheck",   "SendersEmailAddress",
                                  "KeyCategoryVal1",  "KeyCategoryVal2",
                                  "MailEventProfile", "ServerWantsBracket",
                                  "JogServer",        "CurPlenvox",
                                  "CurList",          "CurMessage"};
    EXPECT_EQ(Profile::keyNames(settingsFile().path(), kApp), expected);
    EXPECT_EQ(Profile::sectionNames(settingsFile().path()), QStringList{kApp});
    const QList<QPair<QString, QString>> values = {{"MailServer", PlaceholderMailServer},
                                                   {"SMTPPort", "25"},
                                                   {"WordWrapSize", "0"},
                                                   {"CheckIfDomainWantsTextOnly", "False"},
                                                   {"DomainsToCheck", ""},
                                                   {"MailEventProfile", "Default Mail Event"},
                                                   {"ServerWantsBracket", "True"},
                                                   {"JogServer", "False"},
                                                   {"CurPlenvox", "DefaultPlenvox"},
                                                   {"CurList", "DefaultList"},
                                                   {"CurMessage", "DefaultMessage"}};
    for (const auto &[key, value] : values)
        EXPECT_EQ(settingsFile().value(kApp, key), value) << key.toStdString();

    // WordWrapSize reads back as 0 because the first-run file writes 0, whereas a file that lacks
    // the key gives the reader's 76.
    ApplicationSettings read;
    ReadApplicationSettings(settingsFile(), read);
    EXPECT_EQ(read.WordWrapSize, 0);
    EXPECT_EQ(read.MailServer, QString::fromLatin1(PlaceholderMailServer));
    EXPECT_EQ(read.ConfiguredMailServer, read.MailServer);
    EXPECT_EQ(read.SendersEmailAddress, QString::fromLatin1(PlaceholderSenderAddress));
    EXPECT_TRUE(read.BracketOnFrom); // not written at first run: its default
}

TEST_F(Settings, ReadersApplyTheirDefaultsOnlyToMissingKeys)
{
    put(kApp, "SMTPPort", "2525");
    // An empty value counts as present, so these strings stay empty instead of taking the reader's
    // defaults.
    put(kApp, "DomainsToCheck", "");
    put(kApp, "MailEventProfile", "");
    put(kApp, "BracketOnFrom", "false");
    put(kApp, "CheckIfDomainWantsTextOnly", "1");
    ApplicationSettings read;
    ReadApplicationSettings(settingsFile(), read);
    EXPECT_EQ(read.SMTPPort, 2525);
    EXPECT_EQ(read.WordWrapSize, 76); // missing
    EXPECT_TRUE(read.DomainsToCheck.isEmpty());
    EXPECT_TRUE(read.MailEventProfile.isEmpty());
    EXPECT_FALSE(read.BracketOnFrom);
    EXPECT_TRUE(read.CheckIfDomainWantsTextOnly);
    EXPECT_TRUE(read.ServerWantsBracket); // missing: RCPT TO in angle brackets
}

// Recipients go in angle brackets unless the settings file says otherwise,
// for the main program, its Options dialog and the unattended sender alike.
TEST_F(Settings, RecipientBracketsAreTheDefaultAndAnExplicitSettingIsKept)
{
    // Unlike string keys, an empty ServerWantsBracket falls back to brackets just as a missing key
    // does; only an explicit false value such as False or 0 turns them off.
    const struct
    {
        const char *value; // nullptr: the key is missing
        bool brackets;
    } cases[] = {{nullptr, true}, {"", true}, {"True", true}, {"False", false}, {"0", false}};
    for (const auto &c : cases) {
        Profile::deleteKey(settingsFile().path(), kApp, "ServerWantsBracket");
        if (c.value)
            put(kApp, "ServerWantsBracket", c.value);
        ApplicationSettings read;
        ReadApplicationSettings(settingsFile(), read);
        // All three readers must agree in every case.
        EXPECT_EQ(read.ServerWantsBracket, c.brackets) << (c.value ? c.value : "missing");
        EXPECT_EQ(readSenderSettings(settingsFile().path()).send.ServerWantsBracket, c.brackets)
            << (c.value ? c.value : "missing");
        EXPECT_EQ(OptionsController(read, settingsFile(), true).rcptUseBracket, c.brackets)
            << (c.value ? c.value : "missing");
    }
}

TEST_F(Settings, ALongValueIsReadWholeByBothPrograms)
{
    // Builds a long value from 400 names of 18 characters plus their digits (10 one-digit, 90
    // two-digit, 300 three-digit, 1090 digits in all): 8290 characters, plus 399 semicolons, gives
    // 8689.
    QStringList domains;
    for (int i = 0; i < 400; ++i)
        domains << QStringLiteral("domain%1.example.com").arg(i);
    const QString value = domains.join(QLatin1Char(';'));
    put(kApp, "DomainsToCheck", value);
    ApplicationSettings read;
    ReadApplicationSettings(settingsFile(), read);
    // Each of the four read paths must return the value whole.
    EXPECT_EQ(read.DomainsToCheck, value);
    EXPECT_EQ(settingsFile().GetSetting(kApp, "DomainsToCheck", {}), value);
    EXPECT_EQ(readSenderSettings(settingsFile().path()).send.DomainsToCheck, value);
    EXPECT_EQ(sendSettingsOf(read).DomainsToCheck, value);
}

TEST_F(Settings, AFailedWriteIsToldOnceUntilAWriteSucceeds)
{
    // A plain file named blocked sits where the settings file's folder would be, so no write under
    // blocked/ can succeed.
    home.write("blocked", "a file where a folder should be");
    SettingsFile unwritable(home.file("blocked/Plenvox.ini"));
    ScriptedPrompts prompts;
    // Only one OK answer is queued: the two failing saves must raise the notice just once.
    prompts.button(vbOK);
    EXPECT_FALSE(unwritable.SaveSetting(kApp, "A", "1"));
    EXPECT_FALSE(unwritable.SaveSetting(kApp, "B", "2"));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().contains("could not be saved")) << prompts.messages().first().toStdString();
    // A write to the fixture's writable file still succeeds after the failures.
    EXPECT_TRUE(settingsFile().SaveSetting(kApp, "A", "1"));
}

// One row of the conversion table; key also picks which reader is called.
struct ConvertedCase
{
    const char *name;
    const char *key;
    const char *value; // nullptr: key missing
    int expected;
};

TEST_F(Settings, MainWindowValuesConvertWithTheirDefaults)
{
    // StartMaximized is 0 when missing or empty but 2 for non-numeric text; GroupMailBlockSize
    // defaults to 10 and is raised to at least 1, so 0 and -4 both give 1; StartPVCentral defaults
    // to on, and 0 or False turn it off.
    const ConvertedCase cases[] = {
        {"state missing", "StartMaximized", nullptr, 0},      {"state empty", "StartMaximized", "", 0},
        {"state text", "StartMaximized", "big", 2},           {"state 1", "StartMaximized", "1", 1},
        {"block missing", "GroupMailBlockSize", nullptr, 10}, {"block 0", "GroupMailBlockSize", "0", 1},
        {"block negative", "GroupMailBlockSize", "-4", 1},    {"block 25", "GroupMailBlockSize", "25", 25},
        {"console missing", "StartPVCentral", nullptr, 1},    {"console 0", "StartPVCentral", "0", 0},
        {"console False", "StartPVCentral", "False", 0},      {"console 1", "StartPVCentral", "1", 1},
    };
    for (const ConvertedCase &c : cases) {
        Profile::deleteKey(settingsFile().path(), kApp, c.key);
        if (c.value)
            put(kApp, c.key, c.value);
        int got = 0;
        // The boolean reader's result is mapped to 1 or 0 so that it compares with the table.
        if (QLatin1String(c.key) == QLatin1String("StartMaximized"))
            got = readDocumentWindowState(settingsFile());
        else if (QLatin1String(c.key) == QLatin1String("GroupMailBlockSize"))
            got = readGroupMailBlockSize(settingsFile());
        else
            got = readStartPVCentral(settingsFile()) ? 1 : 0;
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(Settings, PlacementDefaultsToTheScreenMaximizedAndAMinimizedWindowIsSavedMaximized)
{
    // With no placement keys, the window covers the given screen size from the origin and starts
    // in state 2.
    const MainWindowPlacement fresh = readPlacement(settingsFile(), QSize(1024, 768));
    EXPECT_EQ(fresh.pixels(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(fresh.state, 2);

    // Pixels are stored scaled: a left edge of 10 pixels is written as 150 and read back as 10.
    // The state passed as 1 is written as 2.
    writePlacement(settingsFile(), MainWindowPlacement::fromPixels(QRect(10, 20, 640, 480), 1));
    EXPECT_EQ(settingsFile().value("Defaults", "MainWinLeft"), QStringLiteral("150"));
    EXPECT_EQ(settingsFile().value("Defaults", "MainWinState"), QStringLiteral("2"));
    const MainWindowPlacement back = readPlacement(settingsFile(), QSize(1024, 768));
    EXPECT_EQ(back.pixels(), QRect(10, 20, 640, 480));
    EXPECT_EQ(back.state, 2);
}

TEST_F(Settings, ExitSettingsWriteBlockSizeDocumentStateAndWrapWidth)
{
    state.settings.GroupMailBlockSize = 1;
    state.settings.WordWrapSize = 72;
    state.documentWindowState = 2;
    // The document window state is stored as StartMaximized, beside the block size and wrap width
    // in the application section.
    writeExitSettings(settingsFile(), state);
    EXPECT_EQ(settingsFile().value(kApp, "GroupMailBlockSize"), QStringLiteral("1"));
    EXPECT_EQ(settingsFile().value(kApp, "StartMaximized"), QStringLiteral("2"));
    EXPECT_EQ(settingsFile().value(kApp, "WordWrapSize"), QStringLiteral("72"));
}

} // namespace
