#include "platform/profile.h"

#include "platform/textcodec.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct Line
{
    QString text;   // without its line end
    QString ending; // "\r\n", "\n", "\r" or empty on a last line without one
};

QList<Line> readLines(const QString &file)
{
    QList<Line> lines;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    const QString text = decodeExternalText(f.readAll());
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        qsizetype endLen = 1;
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            endLen = 2;
        lines.append({text.mid(start, i - start), text.mid(i, endLen)});
        i += endLen - 1;
        start = i + 1;
    }
    if (start < text.size())
        lines.append({text.mid(start), QString()});
    return lines;
}

bool writeLines(const QString &file, const QList<Line> &lines)
{
    QString text;
    for (const Line &line : lines)
        text += line.text + line.ending;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(text.toUtf8());
    return out.commit();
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
    QList<Line> lines = readLines(file);
    const QString keyLine = key + QLatin1Char('=') + value;
    const auto span = findSection(lines, section);
    if (!span) {
        endLastLine(lines);
        lines.append({QLatin1Char('[') + section + QLatin1Char(']'), kCrLf});
        lines.append({keyLine, kCrLf});
        return writeLines(file, lines);
    }
    const qsizetype at = findKey(lines, *span, key);
    if (at >= 0) {
        lines[at].text = keyLine;
    } else {
        const qsizetype where = insertionPoint(lines, *span);
        if (where > 0 && lines[where - 1].ending.isEmpty())
            lines[where - 1].ending = kCrLf;
        lines.insert(where, {keyLine, kCrLf});
    }
    return writeLines(file, lines);
}

bool deleteKey(const QString &file, const QString &section, const QString &key)
{
    QList<Line> lines = readLines(file);
    const auto span = findSection(lines, section);
    if (!span)
        return true;
    const qsizetype at = findKey(lines, *span, key);
    if (at < 0)
        return true;
    lines.removeAt(at);
    return writeLines(file, lines);
}

bool deleteSection(const QString &file, const QString &section)
{
    QList<Line> lines = readLines(file);
    const auto span = findSection(lines, section);
    if (!span)
        return true;
    lines.remove(span->header, span->end - span->header);
    return writeLines(file, lines);
}

} // namespace Profile
