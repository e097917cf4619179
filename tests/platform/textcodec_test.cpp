#include "platform/textcodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

TEST(TextCodec, DecodesUtf8OrWindows1252)
{
    EXPECT_EQ(decodeExternalText("Zo\xc3\xab"), QStringLiteral("Zoë"));
    EXPECT_EQ(decodeExternalText("\xef\xbb\xbf"
                                 "abc"),
              QStringLiteral("abc"));
    EXPECT_EQ(decodeExternalText("\x80 caf\xe9 \x93q\x94"), QStringLiteral("€ café “q”"));
}

// What spreadsheets save as "Unicode text": UTF-16 behind its mark, in
// either byte order.
TEST(TextCodec, DecodesUtf16ByItsByteOrderMark)
{
    EXPECT_EQ(decodeExternalText(QByteArray("\xff\xfeZ\0o\0\xeb\0\r\0\n\0", 12)), QStringLiteral("Zoë\r\n"));
    EXPECT_EQ(decodeExternalText(QByteArray("\xfe\xff\0Z\0o\0\xeb\x4e\x2d", 10)), QStringLiteral("Zoë中"));
}

// A line of a mail is no file: bytes that would be a byte-order mark at its
// start are Windows-1252 text like any other, and UTF-8 stays UTF-8.
TEST(TextCodec, PiecesOfAWholeHaveNoByteOrderMark)
{
    EXPECT_EQ(decodeUtf8OrWindows1252("\xfe\xff<ann@example.com>: 550"), QStringLiteral("þÿ<ann@example.com>: 550"));
    EXPECT_EQ(decodeUtf8OrWindows1252("\xff\xfe"
                                      "Ann"),
              QStringLiteral("ÿþAnn"));
    EXPECT_EQ(decodeUtf8OrWindows1252("Zo\xc3\xab"), QStringLiteral("Zoë"));
    EXPECT_EQ(decodeUtf8OrWindows1252("caf\xe9 \x80"), QStringLiteral("café €"));
}

// Text and bytes alike: lone ends, an end at either edge, text that already
// ends every line with CR LF, and a stray end after such lines.
TEST(TextCodec, NormalisesLineEnds)
{
    const std::pair<const char *, const char *> cases[] = {
        {"a\nb\r\nc\rd\n\n", "a\r\nb\r\nc\r\nd\r\n\r\n"},
        {"", ""},
        {"\na\r", "\r\na\r\n"},
        {"\r\r\n\n", "\r\n\r\n\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\r\nb\nc\r", "a\r\nb\r\nc\r\n"},
    };
    for (const auto &[text, normalized] : cases) {
        EXPECT_EQ(normalizeCrLf(QString::fromLatin1(text)), QString::fromLatin1(normalized)) << text;
        EXPECT_EQ(normalizeCrLfBytes(text), QByteArray(normalized)) << text;
    }
}

TEST(TextCodec, TellsTheLengthOfEachUtf8Character)
{
    const std::pair<QByteArray, int> cases[] = {
        {"A", 1},
        {"\xC3\xA9", 2},
        {"\xE2\x82\xAC", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"\xC3", -1},
        {"\xF0\x9F\x98", -1},
        {"\xC3"
         "A",
         0},
        {"\x80", 0},
        {"\xFF", 0},
        {"\xC0\x80", 0},         // overlong
        {"\xE0\x80\x80", 0},     // overlong
        {"\xED\xA0\x80", 0},     // a surrogate
        {"\xF4\x90\x80\x80", 0}, // beyond U+10FFFF
    };
    for (const auto &[bytes, length] : cases) {
        const auto *at = reinterpret_cast<const uchar *>(bytes.constData());
        EXPECT_EQ(utf8CharacterLength(at, at + bytes.size()), length) << bytes.toHex().toStdString();
    }
}

// One rule for every text from outside, whole or in pieces: each line is
// UTF-8 when it is valid UTF-8, else Windows-1252, and the lines read as
// Windows-1252 are told by where they begin. A byte-order mark counts only
// at the start of the whole text. Decoding cut into two pieces at every
// byte, or a byte at a time, gives what decoding whole gives.
struct CodecCase
{
    QByteArray bytes;
    QString text;
    QList<qsizetype> windows1252Lines;
};

QList<CodecCase> codecCases()
{
    return {
        {"", "", {}},
        {"plain ASCII\r\n", "plain ASCII\r\n", {}},
        {"J\xC3\xBCrgen\r\nBad\xFF\xFEName\r\nZo\xC3\xAB\r\n",
         QString::fromUtf8("Jürgen\r\nBadÿþName\r\nZoë\r\n"),
         {8}},
        {"J\xFCrgen\r\nZo\xEB\r\n", QString::fromUtf8("Jürgen\r\nZoë\r\n"), {0, 8}},
        // Lines, not the text as a whole: the UTF-8 line between 1252 ones
        // keeps its letters, a lone CR or LF ends a line too.
        {"M\xFCller\nJ\xC3\xBCrgen M\xC3\xBCller K\xC3\xB6ln\rK\xF6ln",
         QString::fromUtf8("Müller\nJürgen Müller Köln\rKöln"),
         {0, 26}},
        // A line with one byte that is not UTF-8 is Windows-1252 throughout.
        {"Zo\xC3\xAB \xFF", QString::fromUtf8("ZoÃ« ÿ"), {0}},
        {"J\xFCrgen Zo\xEB \xC3\xA9", QString::fromUtf8("Jürgen Zoë Ã©"), {0}},
        {"caf\xC3", QString::fromUtf8("cafÃ"), {0}},
        {"\xEF\xBB\xBF"
         "Bad\xFF",
         QString::fromUtf8("Badÿ"),
         {0}},
        {"\xEF\xBB\xBF"
         "Zo\xC3\xAB \xE4\xB8\xAD \xF0\x9F\x98\x80\r\nx\xFF\xFEy\xC3",
         QString::fromUtf8("Zoë 中 😀\r\nxÿþyÃ"),
         {10}},
        {"a\xE2\x82"
         "b",
         QString::fromUtf8("aâ‚b"),
         {0}},
        // The mark of the text is left out; one further on is a character,
        // after a line that is not UTF-8 as anywhere else.
        {"\xEF\xBB\xBF"
         "a\r\n\xEF\xBB\xBF"
         "b",
         QString::fromUtf8("a\r\n\uFEFFb"),
         {}},
        {"bad\xFF\n\xEF\xBB\xBF"
         "name\n",
         QString::fromUtf8("badÿ\n\uFEFFname\n"),
         {0}},
        {"Zo\xC3\xAB x\xFF\xEF\xBB\xBF"
         "name",
         QString::fromUtf8("ZoÃ« xÿï»¿name"),
         {0}},
        // A line further on that begins FF FE or FE FF is no UTF-16.
        {"x\xFF\r\n\xFF\xFE<ann@x.test>\r\n\xFE\xFF<bob@x.test>",
         QString::fromUtf8("xÿ\r\nÿþ<ann@x.test>\r\nþÿ<bob@x.test>"),
         {0, 4, 20}},
        {QByteArray("\xFF\xFEZ\0o\0\xEB\0\x2D\x4E", 10), QString::fromUtf8("Zoë中"), {}},
        {QByteArray("\xFE\xFF\0Z\0o", 6), QStringLiteral("Zo"), {}},
    };
}

TEST(TextCodec, ReadsEachLineAsUtf8WhenItIsUtf8ElseAsWindows1252)
{
    for (const CodecCase &c : codecCases()) {
        const std::string name = c.bytes.toHex().toStdString();
        EXPECT_EQ(decodeExternalText(c.bytes), c.text) << name;
        for (qsizetype cut = 0; cut <= c.bytes.size(); ++cut) {
            ExternalTextDecoder decoder;
            QString text;
            QList<qsizetype> lines;
            decoder.decode(QByteArrayView(c.bytes).first(cut), false, text, lines);
            decoder.decode(QByteArrayView(c.bytes).sliced(cut), true, text, lines);
            EXPECT_EQ(text, c.text) << name << " cut at " << cut;
            EXPECT_EQ(lines, c.windows1252Lines) << name << " cut at " << cut;
        }
        ExternalTextDecoder byBytes;
        QString text;
        QList<qsizetype> lines;
        for (const char ch : c.bytes)
            byBytes.decode(QByteArrayView(&ch, 1), false, text, lines);
        byBytes.decode({}, true, text, lines);
        EXPECT_EQ(text, c.text) << name << " a byte at a time";
        EXPECT_EQ(lines, c.windows1252Lines) << name << " a byte at a time";
    }
}

// Reads `bytes` as a file is read: `piece` bytes at a time, each from where
// the decoder says the next one begins.
QString readAsFile(const QByteArray &bytes, qsizetype piece, qsizetype heldLine, QList<qsizetype> &lines)
{
    ExternalTextDecoder decoder(heldLine);
    QString text;
    qint64 at = 0;
    for (qint64 reads = 0; reads < 100 * (bytes.size() + 1); ++reads) {
        const QByteArrayView next = QByteArrayView(bytes).sliced(at).first(std::min(piece, bytes.size() - at));
        const bool last = at + next.size() == bytes.size();
        at = decoder.decode(next, last, text, lines);
        if (last && at == bytes.size())
            return text;
    }
    ADD_FAILURE() << "the reading never ends";
    return text;
}

// A line longer than the decoder holds is looked through for its encoding,
// then read again from its start: it decodes as a line held whole does,
// wherever the pieces end.
TEST(TextCodec, ALineLongerThanTheDecoderHoldsIsReadAgainAndDecodesTheSame)
{
    QList<CodecCase> cases = codecCases();
    cases.append({"ab\r\n" + QByteArray(40, 'x') + "\xC3\xBC" + QByteArray(40, 'y') + "\r\nz",
                  "ab\r\n" + QString(40, u'x') + QString::fromUtf8("ü") + QString(40, u'y') + "\r\nz",
                  {}});
    cases.append({"ab\n" + QByteArray(40, 'x') + "\xFC" + QByteArray(40, 'y') + "\r\nz\xC3\xBC",
                  "ab\n" + QString(40, u'x') + QString::fromUtf8("ü") + QString(40, u'y') + QString::fromUtf8("\r\nzü"),
                  {3}});
    for (const CodecCase &c : cases) {
        const std::string name = c.bytes.toHex().toStdString();
        for (const qsizetype heldLine : {0, 1, 2, 5}) {
            for (const qsizetype piece : {1, 2, 3, 7, 64}) {
                QList<qsizetype> lines;
                EXPECT_EQ(readAsFile(c.bytes, piece, heldLine, lines), c.text)
                    << name << " holding " << heldLine << " in pieces of " << piece;
                EXPECT_EQ(lines, c.windows1252Lines) << name << " holding " << heldLine << " in pieces of " << piece;
            }
        }
    }
}

namespace {

// Python's reading of texts, each in its codec, in one run of python3 (its
// start is slow): the texts as JSON, in the order given; empty when python3
// cannot be run.
QJsonArray pythonDecoded(const QList<std::pair<const char *, QByteArray>> &texts)
{
    QStringList arguments{QStringLiteral("-c"),
                          QStringLiteral("import json, sys\n"
                                         "a = sys.argv[1:]\n"
                                         "print(json.dumps([bytes.fromhex(a[i + 1]).decode(a[i], 'replace')"
                                         " for i in range(0, len(a), 2)]))")};
    for (const auto &[codec, bytes] : texts)
        arguments << QLatin1String(codec) << QString::fromLatin1(bytes.toHex());
    QProcess python;
    python.start(QStringLiteral("python3"), arguments);
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

} // namespace

// Each code page a dBase table may declare reads every byte as Python's
// codec of it does (a byte neither defines is left out: Windows gives its
// C1 control, Python refuses it); the East Asian pages read a name and the
// ASCII of their texts so.
TEST(TextCodec, CodePagesReadAsPythonsCodecs)
{
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const std::pair<int, const char *> singleByte[] = {
        {437, "cp437"},       {737, "cp737"},          {850, "cp850"},        {852, "cp852"},   {857, "cp857"},
        {860, "cp860"},       {861, "cp861"},          {863, "cp863"},        {865, "cp865"},   {866, "cp866"},
        {874, "cp874"},       {1250, "cp1250"},        {1251, "cp1251"},      {1252, "cp1252"}, {1253, "cp1253"},
        {1254, "cp1254"},     {1255, "cp1255"},        {1256, "cp1256"},      {1257, "cp1257"}, {10000, "mac_roman"},
        {10006, "mac_greek"}, {10007, "mac_cyrillic"}, {10029, "mac_latin2"},
    };
    const struct
    {
        int codePage;
        const char *codec;
        QByteArray bytes;
    } eastAsian[] = {
        {932, "cp932", "\x8E\x52\x93\x63\x91\xBE\x98\x59 a\\b~c"},
        {936, "cp936", "\xCD\xF5\xD0\xA1\xC3\xF7 a\\b~c"},
        {949, "cp949", "\xB1\xE8\xB9\xCE\xC1\xD8 a\\b~c"},
        {950, "cp950", "\xB3\xAF\xA4\x6A\xA4\xE5 a\\b~c"},
    };
    QList<std::pair<const char *, QByteArray>> texts;
    QList<std::pair<int, QByteArray>> pages;
    for (const auto &[codePage, codec] : singleByte) {
        for (int b = 0; b < 256; ++b) {
            texts.append({codec, QByteArray(1, char(b))});
            pages.append({codePage, texts.last().second});
        }
    }
    for (const auto &text : eastAsian) {
        texts.append({text.codec, text.bytes});
        pages.append({text.codePage, text.bytes});
    }
    const QJsonArray python = pythonDecoded(texts);
    ASSERT_EQ(python.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const auto &[codePage, bytes] = pages.at(i);
        const QString expected = python.at(i).toString();
        if (expected.contains(QChar::ReplacementCharacter))
            continue;
        const std::optional<CodePageDecoder> decode = CodePageDecoder::forCodePage(codePage);
        ASSERT_TRUE(decode) << codePage;
        EXPECT_EQ((*decode)(bytes), expected) << texts.at(i).first << " " << bytes.toHex().toStdString();
    }
    EXPECT_FALSE(CodePageDecoder::forCodePage(895)) << "Kamenicky: no converter reads it";
    EXPECT_FALSE(CodePageDecoder::forCodePage(12345));
}
