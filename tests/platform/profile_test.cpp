#include "platform/profile.h"

#include "support/testhome.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>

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

TEST_F(ProfileTest, DeletesKeys)
{
    put("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(Profile::deleteKey(ini(), "A", "X"));
    EXPECT_EQ(contents(), QByteArray("[A]\r\ny=2\r\n[B]\r\nz=3\r\n"));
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

// One line written by an older program in Windows-1252 does not turn the
// other lines into Windows-1252, and an edit writes the lines it did not
// touch back byte for byte. A line that begins with the bytes of a UTF-16
// mark is text like any other.
TEST_F(ProfileTest, LinesAreDecodedOneByOneAndKeptByteForByte)
{
    const QByteArray utf8 = "[S]\r\nname=Zo\xc3\xab\r\n";
    const QByteArray cp1252 = "old=Ren\xe9\r\n\xfe\xffodd=v\r\n";
    put(utf8 + cp1252 + "city=K\xc3\xb6ln\r\n");
    EXPECT_EQ(Profile::readString(ini(), "S", "name", ""), QStringLiteral("Zoë"));
    EXPECT_EQ(Profile::readString(ini(), "S", "old", ""), QStringLiteral("René"));
    EXPECT_EQ(Profile::readString(ini(), "S", QStringLiteral("þÿodd"), ""), QStringLiteral("v"));
    EXPECT_EQ(Profile::readString(ini(), "S", "city", ""), QStringLiteral("Köln"));
    ASSERT_TRUE(Profile::writeString(ini(), "S", "city", QStringLiteral("Zürich")));
    ASSERT_TRUE(Profile::writeString(ini(), "T", "new", QStringLiteral("Ærø")));
    EXPECT_EQ(contents(), utf8 + cp1252 + "city=Z\xc3\xbcrich\r\n[T]\r\nnew=\xc3\x86r\xc3\xb8\r\n");
}

struct MarkedFile
{
    const char *name;
    QByteArray mark;
    QStringConverter::Encoding encoding;
};

void PrintTo(const MarkedFile &c, std::ostream *os)
{
    *os << c.name;
}

class ByteOrderMarks : public ProfileTest, public ::testing::WithParamInterface<MarkedFile>
{};

// A file with a byte-order mark is read in its encoding and written back in
// it, mark included.
TEST_P(ByteOrderMarks, AreReadAndKept)
{
    const MarkedFile &c = GetParam();
    QStringEncoder encoder(c.encoding, QStringEncoder::Flag::Stateless);
    auto encoded = [&](const QString &text) -> QByteArray { return c.mark + QByteArray(encoder.encode(text)); };
    put(encoded(QStringLiteral("[S]\r\nname=Zoë\r\n")));
    EXPECT_EQ(Profile::readString(ini(), "S", "name", ""), QStringLiteral("Zoë"));
    ASSERT_TRUE(Profile::writeString(ini(), "S", "city", QStringLiteral("Köln")));
    EXPECT_EQ(contents(), encoded(QStringLiteral("[S]\r\nname=Zoë\r\ncity=Köln\r\n")));
}

INSTANTIATE_TEST_SUITE_P(Encodings, ByteOrderMarks,
                         ::testing::Values(MarkedFile{"Utf8", "\xEF\xBB\xBF", QStringConverter::Utf8},
                                           MarkedFile{"Utf16LittleEndian", "\xFF\xFE", QStringConverter::Utf16LE},
                                           MarkedFile{"Utf16BigEndian", "\xFE\xFF", QStringConverter::Utf16BE}),
                         [](const auto &info) { return std::string(info.param.name); });

// A value is one line: line breaks in it, or in a name, become blanks and
// cannot start a section or a key of their own.
TEST_F(ProfileTest, LineBreaksInAValueCannotAddLines)
{
    put("[S]\r\nk=1\r\n");
    ASSERT_TRUE(Profile::writeString(ini(), "S", "k", QStringLiteral("a\r\n[Injected]\r\nLaunchKey=x")));
    ASSERT_TRUE(Profile::writeString(ini(), "S\nOther", "j\rk", QStringLiteral("b\nc")));
    EXPECT_EQ(Profile::sectionNames(ini()), (QStringList{"S", "S Other"}));
    EXPECT_EQ(Profile::readString(ini(), "S", "k", ""), QStringLiteral("a  [Injected]  LaunchKey=x"));
    EXPECT_FALSE(Profile::readString(ini(), "Injected", "LaunchKey").has_value());
    EXPECT_EQ(Profile::readString(ini(), "S Other", "j k", ""), QStringLiteral("b c"));
}

// Four programs writing the file at once: every update survives.
TEST_F(ProfileTest, WritesFromSeveralProgramsAtOnceAreAllKept)
{
    put("[General]\r\nkeep=this\r\n");
    const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/profile_writer");
    QList<QProcess *> writers;
    for (const char *name : {"a", "b", "c", "d"}) {
        auto *process = new QProcess;
        process->start(writer, {ini(), QString::fromLatin1(name), QStringLiteral("100")});
        writers << process;
    }
    for (QProcess *process : writers) {
        EXPECT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitCode(), 0);
        delete process;
    }
    const QStringList keys = Profile::keyNames(ini(), "Shared");
    EXPECT_EQ(keys.size(), 400);
    for (const char *name : {"a", "b", "c", "d"}) {
        for (int i = 0; i < 100; i += 33) {
            const QString key = QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i);
            EXPECT_EQ(Profile::readString(ini(), "Shared", key, ""), QStringLiteral("value ") + key + u'é');
        }
    }
    EXPECT_EQ(Profile::readString(ini(), "General", "keep", ""), QStringLiteral("this"));
    EXPECT_FALSE(QFile::exists(ini() + ".lock")) << "the lock goes with the last write";
}

} // namespace
