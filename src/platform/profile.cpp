#include "platform/profile.h"

#include "platform/durablefile.h"
#include "platform/textcodec.h"

#include <QFile>
#include <QLockFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <functional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QByteArray kUtf16LeMark("\xFF\xFE");
const QByteArray kUtf16BeMark("\xFE\xFF");

// How long a write waits for another program's write to the same file.
constexpr int kLockWaitMs = 10000;

struct Line
{
    QString text;   // without its line end
    QString ending; // "\r\n", "\n", "\r" or empty on a last line without one
    // The line's bytes as read, written back as they were unless the line
    // is edited: a line in another encoding is never converted by an edit
    // elsewhere. Empty for UTF-16 files, which are written whole.
    std::optional<QByteArray> bytes;
};

// A settings file as read: its lines, and how it is encoded.
struct Document
{
    QByteArray byteOrderMark; // kept as the file began
    std::optional<QStringConverter::Encoding> utf16;
    QList<Line> lines;
};

QString lineEndAt(const QString &text, qsizetype i)
{
    if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
        return kCrLf;
    return QString(text.at(i));
}

void splitUtf16(Document &doc, const QByteArray &bytes)
{
    QStringDecoder decoder(*doc.utf16, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes.mid(doc.byteOrderMark.size()));
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\n' && text.at(i) != u'\r')
            continue;
        const QString ending = lineEndAt(text, i);
        doc.lines.append({text.mid(start, i - start), ending, std::nullopt});
        i += ending.size() - 1;
        start = i + 1;
    }
    if (start < text.size())
        doc.lines.append({text.mid(start), QString(), std::nullopt});
}

// Lines of an 8-bit file are decoded one by one: UTF-8 where they are valid
// UTF-8, else Windows-1252, so one line written by an older program does not
// turn the others into Windows-1252.
void splitBytes(Document &doc, const QByteArray &bytes)
{
    qsizetype start = doc.byteOrderMark.size();
    auto add = [&](qsizetype end, qsizetype endLength) {
        const QByteArray line = bytes.mid(start, end - start);
        doc.lines.append({decodeUtf8OrWindows1252(line), QString::fromLatin1(bytes.mid(end, endLength)), line});
        start = end + endLength;
    };
    for (qsizetype i = start; i < bytes.size(); ++i) {
        if (bytes.at(i) != '\n' && bytes.at(i) != '\r')
            continue;
        const qsizetype endLength = bytes.at(i) == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n' ? 2 : 1;
        add(i, endLength);
        i += endLength - 1;
    }
    if (start < bytes.size())
        add(bytes.size(), 0);
}

Document readDocument(const QString &file)
{
    Document doc;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return doc;
    const QByteArray bytes = f.readAll();
    if (bytes.startsWith(kUtf16LeMark) || bytes.startsWith(kUtf16BeMark)) {
        doc.byteOrderMark = bytes.left(2);
        doc.utf16 = bytes.startsWith(kUtf16LeMark) ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        splitUtf16(doc, bytes);
    } else {
        if (bytes.startsWith(kUtf8Mark))
            doc.byteOrderMark = kUtf8Mark;
        splitBytes(doc, bytes);
    }
    return doc;
}

QByteArray encode(const Document &doc)
{
    QByteArray out = doc.byteOrderMark;
    if (doc.utf16) {
        QString text;
        for (const Line &line : doc.lines)
            text += line.text + line.ending;
        QStringEncoder encoder(*doc.utf16, QStringEncoder::Flag::Stateless);
        return out + QByteArray(encoder.encode(text));
    }
    for (const Line &line : doc.lines)
        out += line.bytes.value_or(line.text.toUtf8()) + line.ending.toLatin1();
    return out;
}

// The file's text only: a key's line, or a section's.
QList<Line> readLines(const QString &file)
{
    return readDocument(file).lines;
}

// Reads, edits and writes the file under a lock file beside it, so that the
// programs sharing the file (the main program, the unattended senders, the
// scheduler) never write over each other's changes. `edit` says whether it
// changed anything. False when the lock or the write fails.
bool editFile(const QString &file, const std::function<bool(QList<Line> &lines)> &edit)
{
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        return false;
    Document doc = readDocument(file);
    if (!edit(doc.lines))
        return true;
    SaveFile out(file);
    if (!out.open())
        return false;
    out.write(encode(doc));
    return out.commit().isEmpty();
}

// A line of the file holds one key: a line break in a name or value would
// start lines of its own (a new section, other keys). It becomes a blank, as
// the engine's other one-line texts do.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<QString> sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool isComment(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char(';'));
}

// The key name of a "key=value" line, or nothing.
std::optional<QString> keyOf(const QString &line)
{
    if (isComment(line))
        return std::nullopt;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return line.left(eq).trimmed();
}

QString valueOf(const QString &line)
{
    QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    return v;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [first, end) of the section's body lines, or nothing.
struct SectionSpan
{
    qsizetype header = -1;
    qsizetype end = -1;
};

std::optional<SectionSpan> findSection(const QList<Line> &lines, const QString &section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i].text);
        if (!name || !sameName(*name, section))
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && !sectionOf(lines[end].text))
            ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

qsizetype findKey(const QList<Line> &lines, const SectionSpan &span, const QString &key)
{
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const auto name = keyOf(lines[i].text);
        if (name && sameName(*name, key))
            return i;
    }
    return -1;
}

// The place after the section's last non-blank line, so a new key joins its
// section rather than the blank line that separates it from the next one.
qsizetype insertionPoint(const QList<Line> &lines, const SectionSpan &span)
{
    qsizetype at = span.end;
    while (at > span.header + 1 && lines[at - 1].text.trimmed().isEmpty())
        --at;
    return at;
}

void endLastLine(QList<Line> &lines)
{
    if (!lines.isEmpty() && lines.last().ending.isEmpty())
        lines.last().ending = kCrLf;
}

} // namespace

namespace Profile {

std::optional<QString> readString(const QString &file, const QString &section, const QString &key)
{
    const QList<Line> lines = readLines(file);
    const auto span = findSection(lines, section);
    if (!span)
        return std::nullopt;
    const qsizetype at = findKey(lines, *span, key);
    if (at < 0)
        return std::nullopt;
    return valueOf(lines[at].text);
}

QString readString(const QString &file, const QString &section, const QString &key, const QString &defaultValue)
{
    return readString(file, section, key).value_or(defaultValue);
}

QStringList keyNames(const QString &file, const QString &section)
{
    QStringList names;
    const QList<Line> lines = readLines(file);
    const auto span = findSection(lines, section);
    if (!span)
        return names;
    for (qsizetype i = span->header + 1; i < span->end; ++i) {
        const auto name = keyOf(lines[i].text);
        if (name && !name->isEmpty() && !names.contains(*name, Qt::CaseInsensitive))
            names.append(*name);
    }
    return names;
}

QStringList sectionNames(const QString &file)
{
    QStringList names;
    for (const Line &line : readLines(file)) {
        const auto name = sectionOf(line.text);
        if (name && !names.contains(*name, Qt::CaseInsensitive))
            names.append(*name);
    }
    return names;
}

bool writeString(const QString &file, const QString &section, const QString &key, const QString &value)
{
    const QString name = oneLine(section);
    const QString keyLine = oneLine(key) + QLatin1Char('=') + oneLine(value);
    return editFile(file, [&](QList<Line> &lines) {
        const auto span = findSection(lines, name);
        if (!span) {
            endLastLine(lines);
            lines.append({QLatin1Char('[') + name + QLatin1Char(']'), kCrLf});
            lines.append({keyLine, kCrLf});
            return true;
        }
        const qsizetype at = findKey(lines, *span, oneLine(key));
        if (at >= 0) {
            lines[at] = {keyLine, lines[at].ending};
        } else {
            const qsizetype where = insertionPoint(lines, *span);
            if (where > 0 && lines[where - 1].ending.isEmpty())
                lines[where - 1].ending = kCrLf;
            lines.insert(where, {keyLine, kCrLf});
        }
        return true;
    });
}

bool deleteKey(const QString &file, const QString &section, const QString &key)
{
    return editFile(file, [&](QList<Line> &lines) {
        const auto span = findSection(lines, section);
        const qsizetype at = span ? findKey(lines, *span, key) : -1;
        if (at < 0)
            return false;
        lines.removeAt(at);
        return true;
    });
}

} // namespace Profile
