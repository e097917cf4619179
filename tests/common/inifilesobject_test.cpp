/*
 * Tests the INI reader and writer against a file written into the test home. The name setter trims
 * its argument and ignores a blank one. INIGetSetting treats an empty value like a missing key and
 * returns the default, while GetValueWithDefault returns the empty value as it stands.
 * WriteKeyName adds a key or replaces one in place. LaunchKey reads Plenvox.ini and falls back to
 * PVX.
 */
#include "common/inifilesobject.h"

#include "common/launchkey.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

namespace {

class IniFiles : public HomeTest
{
  protected:
    void SetUp() override
    {
        // The 300-character value checks that a long value comes back whole through both getters.
        home.write("t.ini", "[S]\r\nA=1\r\nEmpty=\r\nB=1\r\nLong=" + QByteArray(300, 'x') + "\r\nCase=abc\r\n");
        // Spaces around the path give the trimming test something to remove.
        ini.InitializationFileName("  " + home.file("t.ini") + " ");
    }
    IniFilesObject ini;
};

TEST_F(IniFiles, NameIsTrimmedAndBlankKeepsIt)
{
    EXPECT_EQ(ini.InitializationFileName(), home.file("t.ini"));
    ini.InitializationFileName("   ");
    EXPECT_EQ(ini.InitializationFileName(), home.file("t.ini"));
}

TEST_F(IniFiles, IniGetSettingDefaultsOnMissingOrEmptyAndReadsWhole)
{
    EXPECT_EQ(ini.INIGetSetting("S", "Missing", "dflt"), QStringLiteral("dflt"));
    EXPECT_EQ(ini.INIGetSetting("S", "Empty", "dflt"), QStringLiteral("dflt"));
    EXPECT_EQ(ini.INIGetSetting("S", "Missing", ""), QString());
    EXPECT_EQ(ini.INIGetSetting("S", "A", "dflt"), QStringLiteral("1"));
    EXPECT_EQ(ini.INIGetSetting("S", "Long", ""), QString(300, 'x'));
    EXPECT_EQ(ini.GetValueWithDefault("S", "Long", ""), QString(300, 'x'));
}

TEST_F(IniFiles, GetValueKeepsEmptyValues)
{
    EXPECT_EQ(ini.GetValueWithDefault("S", "Empty", "dflt"), QString());
    EXPECT_EQ(ini.GetValueWithDefault("S", "Missing", "dflt"), QStringLiteral("dflt"));
}

TEST_F(IniFiles, WriteKeyNameWritesOrReplacesTheValue)
{
    ini.WriteKeyName("New", "K", "v");
    ini.WriteKeyName("S", "A", "again");
    EXPECT_EQ(ini.GetValueWithDefault("New", "K", ""), QStringLiteral("v"));
    EXPECT_EQ(ini.GetValueWithDefault("S", "A", ""), QStringLiteral("again"));
    // B is still 1, so replacing A leaves the other keys of its section alone.
    EXPECT_EQ(ini.GetValueWithDefault("S", "B", ""), QStringLiteral("1"));
}

using LaunchKeySetting = HomeTest;

TEST_F(LaunchKeySetting, DefaultsToPvx)
{
    EXPECT_EQ(LaunchKey(), QStringLiteral("PVX"));
    home.write("Plenvox.ini", "[ApplicationDefaults]\r\nOther=1\r\n");
    EXPECT_EQ(LaunchKey(), QStringLiteral("PVX"));
    // The section and key differ in case from the earlier lines and have spaces around the equals
    // sign, yet the value is found.
    home.write("Plenvox.ini", "[applicationdefaults]\r\nlaunchkey = K3y\r\n");
    EXPECT_EQ(LaunchKey(), QStringLiteral("K3y"));
}

} // namespace
