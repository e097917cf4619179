#include "platform/profile.h"

#include "support/testhome.h"

#include <QFile>

namespace {

class ProfileTest : public HomeTest
{
protected:
    QString ini() const { return home.file(QStringLiteral("test.ini")); }
    void put(const QByteArray &content) const { home.write(QStringLiteral("test.ini"), content); }
    QByteArray contents() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ProfileTest, ReadsWithPrivateProfileRules)
{
    put("; comment=no\r\n[General]\r\nName = Ann \r\nname=second\r\nQuoted=\"  padded \"\r\n"
        ";Hidden=1\r\nEmpty=\r\n[Other]\r\nName=other\r\n");
    struct Case { const char *section, *key; std::optional<QString> expected; };
    const Case cases[] = {
        {"General", "Name", QStringLiteral("Ann")},           // trimmed, first duplicate wins
        {"general", "NAME", QStringLiteral("Ann")},           // names match without case
        {"General", "Quoted", QStringLiteral("  padded ")},   // one pair of quotes removed
        {"General", "Hidden", std::nullopt},                  // comment line
        {"General", "Empty", QString()},                      // present but empty
        {"Other", "Name", QStringLiteral("other")},
        {"Missing", "Name", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto got = Profile::readString(ini(), QString::fromLatin1(c.section), QString::fromLatin1(c.key));
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.section << "/" << c.key;
        if (got && c.expected) {
            EXPECT_EQ(*got, *c.expected) << c.section << "/" << c.key;
        }
    }
    EXPECT_EQ(Profile::readString(home.file("absent.ini"), "A", "B", "dflt"), QStringLiteral("dflt"));
    EXPECT_EQ(Profile::keyNames(ini(), "general"), (QStringList{"Name", "Quoted", "Empty"}));
}

TEST_F(ProfileTest, WriteEditsInPlaceAndKeepsOtherLines)
{
    put("; keep me\n[A]\nx=1\ny=2\n\n[B]\nz=3\n");
    ASSERT_TRUE(Profile::writeString(ini(), "a", "Y", "20"));
    ASSERT_TRUE(Profile::writeString(ini(), "A", "new", "n"));
    ASSERT_TRUE(Profile::writeString(ini(), "C", "k", "v"));
    EXPECT_EQ(contents(), QByteArray("; keep me\n[A]\nx=1\nY=20\nnew=n\r\n\n[B]\nz=3\n[C]\r\nk=v\r\n"));
}

TEST_F(ProfileTest, WritesANewFileWithCrLf)
{
    ASSERT_TRUE(Profile::writeString(ini(), "S", "k", QStringLiteral("Zoë")));
    EXPECT_EQ(contents(), QByteArray("[S]\r\nk=Zo\xc3\xab\r\n"));
    EXPECT_EQ(Profile::readString(ini(), "S", "k", ""), QStringLiteral("Zoë"));
}

TEST_F(ProfileTest, DeletesKeysAndSections)
{
    put("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(Profile::deleteKey(ini(), "A", "X"));
    ASSERT_TRUE(Profile::deleteSection(ini(), "b"));
    EXPECT_EQ(contents(), QByteArray("[A]\r\ny=2\r\n"));
    EXPECT_TRUE(Profile::deleteKey(ini(), "nope", "x"));
}

TEST_F(ProfileTest, ReadsWindows1252Files)
{
    put("[S]\r\nname=Ren\xe9\r\n");
    EXPECT_EQ(Profile::readString(ini(), "S", "name", ""), QStringLiteral("René"));
}

TEST_F(ProfileTest, UnwritableFileReportsFailure)
{
    EXPECT_FALSE(Profile::writeString(home.file("no/such/folder/x.ini"), "S", "k", "v"));
}

} // namespace
