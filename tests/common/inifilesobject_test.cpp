#include "common/inifilesobject.h"

#include "common/launchkey.h"
#include "platform/vberror.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

namespace {

class IniFiles : public HomeTest
{
  protected:
    void SetUp() override
    {
        home.write("t.ini", "[S]\r\nA=1\r\nEmpty=\r\nB=1\r\nLong=" + QByteArray(300, 'x') + "\r\nCase=abc\r\n");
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
    EXPECT_EQ(ini.GetValue("S", "Long"), QString(300, 'x'));
}

TEST_F(IniFiles, GetValueKeepsEmptyValues)
{
    EXPECT_EQ(ini.GetValueWithDefault("S", "Empty", "dflt"), QString());
    EXPECT_EQ(ini.GetValueWithDefault("S", "Missing", "dflt"), QStringLiteral("dflt"));
    EXPECT_EQ(ini.GetValue("S", "Missing"), QString());
    QString v = "old";
    ini.GetValueByRef("S", "A", v);
    EXPECT_EQ(v, QStringLiteral("1"));
}

TEST_F(IniFiles, KeyListsAndSearch)
{
    EXPECT_EQ(ini.GetKeyNames("Nope"), QString(QChar(0)));
    IniFilesObject two;
    two.InitializationFileName(home.file("two.ini"));
    two.WriteKeyName("T", "A", "x");
    two.WriteKeyName("T", "B", "y");
    EXPECT_EQ(two.GetKeyNames("T"), QStringLiteral("A") + QChar(0) + "B" + QChar(0));
    EXPECT_EQ(ini.SearchValues("S", "1"), QStringLiteral("B"));
    EXPECT_EQ(ini.SearchValues("S", "ABC"), QString());
    EXPECT_EQ(ini.KeyNameExists("S", "Empty"), 0);
    EXPECT_EQ(ini.KeyNameExists("S", "A"), 1);
    EXPECT_EQ(ini.KeyNameExists("S", "Case"), 2);
}

TEST(IniFilesParse, ParseAnyString)
{
    EXPECT_EQ(IniFilesObject::ParseAnyString("a,b,", 2, ','), QString());
    EXPECT_EQ(IniFilesObject::ParseAnyString("a,,b", 1, ','), QString());
    EXPECT_EQ(IniFilesObject::ParseAnyString("abc", 0, ','), QStringLiteral("abc"));
    EXPECT_EQ(IniFilesObject::ParseAnyString("a,b", 5, ','), QString());
    EXPECT_EQ(IniFilesObject::ParseAnyString("a,b", -1, ','), QString());
    EXPECT_EQ(IniFilesObject::ParseAnyString("", 0, ','), QString());
}

TEST_F(IniFiles, WritesDeletesAndKills)
{
    EXPECT_EQ(ini.INISaveSetting("New", "K", "v"), QString());
    EXPECT_EQ(ini.GetValue("New", "K"), QStringLiteral("v"));
    ini.DeleteKeyName("S", "A");
    EXPECT_EQ(ini.GetValueWithDefault("S", "A", "gone"), QStringLiteral("gone"));
    ini.DeleteSection("S");
    EXPECT_EQ(ini.GetValueWithDefault("S", "B", "gone"), QStringLiteral("gone"));
    ini.KillINIFile();
    EXPECT_FALSE(QFile::exists(home.file("t.ini")));
    EXPECT_THROW(ini.KillINIFile(), VbError);
    ini.WriteKeyName("S", "A", "again");
    EXPECT_EQ(ini.GetValue("S", "A"), QStringLiteral("again"));
    EXPECT_EQ(IniFilesObject::returnWindowsDirectory(), home.path() + "/");
}

using LaunchKeySetting = HomeTest;

TEST_F(LaunchKeySetting, DefaultsToPvx)
{
    EXPECT_EQ(LaunchKey(), QStringLiteral("PVX"));
    home.write("Plenvox.ini", "[ApplicationDefaults]\r\nOther=1\r\n");
    EXPECT_EQ(LaunchKey(), QStringLiteral("PVX"));
    home.write("Plenvox.ini", "[applicationdefaults]\r\nlaunchkey = K3y\r\n");
    EXPECT_EQ(LaunchKey(), QStringLiteral("K3y"));
}

} // namespace
