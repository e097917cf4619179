#include "messages/spellwords.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextDocumentFragment>

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('\'') || c == QChar(0x2019);
}

bool startsAt(const QString &text, qsizetype at, QLatin1StringView what)
{
    return QStringView(text).mid(at).startsWith(what, Qt::CaseInsensitive);
}

// The end of a merge field starting at at, or -1 when none starts there.
qsizetype mergeFieldEnd(const QString &text, qsizetype at)
{
    for (const auto &[open, close] : {std::pair{QLatin1StringView("<<"), QLatin1StringView(">>")},
                                      std::pair{QLatin1StringView("&lt;&lt;"), QLatin1StringView("&gt;&gt;")}}) {
        if (!startsAt(text, at, open))
            continue;
        const qsizetype end = text.indexOf(close, at + open.size(), Qt::CaseInsensitive);
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), at);
        if (end >= 0 && (lineEnd < 0 || end < lineEnd))
            return end + close.size();
    }
    return -1;
}

// The end of the markup starting at at (a tag, comment, entity, or a style
// or script block), or -1 when no markup starts there.
qsizetype markupEnd(const QString &text, qsizetype at)
{
    const auto past = [&](QLatin1StringView close, qsizetype from) {
        const qsizetype end = text.indexOf(close, from, Qt::CaseInsensitive);
        return end < 0 ? text.size() : end + close.size();
    };
    if (startsAt(text, at, QLatin1StringView("<!--")))
        return past(QLatin1StringView("-->"), at + 4);
    if (startsAt(text, at, QLatin1StringView("<style")))
        return past(QLatin1StringView("</style>"), at);
    if (startsAt(text, at, QLatin1StringView("<script")))
        return past(QLatin1StringView("</script>"), at);
    if (text.at(at) == QLatin1Char('<') && at + 1 < text.size() &&
        (text.at(at + 1).isLetter() || text.at(at + 1) == QLatin1Char('/') || text.at(at + 1) == QLatin1Char('!')))
        return past(QLatin1StringView(">"), at);
    if (text.at(at) == QLatin1Char('&')) {
        qsizetype end = at + 1;
        while (end < text.size() && end - at <= 10 && (text.at(end).isLetterOrNumber() || text.at(end) == '#'))
            ++end;
        if (end < text.size() && end > at + 1 && text.at(end) == QLatin1Char(';'))
            return end + 1;
    }
    return -1;
}

// The end of a web or mail address starting at at, or -1 when none starts
// there: a scheme and "://", "www." or a mail address, running to the next
// blank (any blank, the non-breaking one too, in HTML also as its entity),
// quote or angle bracket.
qsizetype addressEnd(const QString &text, qsizetype at)
{
    // A character of an address, and one that is no "@" either.
    static const QString character = QStringLiteral("(?:(?!&(?:nbsp|#0*160|#x0*a0);)[^\\s<>\"])");
    static const QString notAt = QStringLiteral("(?!@)") + character;
    static const QRegularExpression address(
        QStringLiteral("(?:[a-z][a-z0-9+.-]*://|www\\.|%1+@%1)%2*").arg(notAt, character),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch found =
        address.match(text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    return found.hasMatch() ? found.capturedEnd() : -1;
}

// Whether markup is a tag that ends a line of text.
bool breaksLine(QStringView markup)
{
    static const QSet<QString> tags = {
        "address", "blockquote", "body",  "br",    "caption", "center", "dd",   "div",   "dl",    "dt", "form",
        "h1",      "h2",         "h3",    "h4",    "h5",      "h6",     "head", "hr",    "html",  "li", "ol",
        "p",       "pre",        "table", "tbody", "td",      "tfoot",  "th",   "thead", "title", "tr", "ul"};
    qsizetype from = 1;
    if (from < markup.size() && markup.at(from) == QLatin1Char('/'))
        ++from;
    qsizetype to = from;
    while (to < markup.size() && markup.at(to).isLetterOrNumber())
        ++to;
    return to > from && tags.contains(markup.mid(from, to - from).toString().toLower());
}

} // namespace

QString readableLine(const QString &text, qsizetype at, bool html)
{
    if (!html) {
        const qsizetype from = text.lastIndexOf(QLatin1Char('\n'), at) + 1;
        qsizetype to = text.indexOf(QLatin1Char('\n'), at);
        if (to < 0)
            to = text.size();
        return text.mid(from, to - from).trimmed();
    }
    // The line runs from the end of the last line-breaking tag before the
    // word to the start of the first one after it.
    qsizetype from = 0;
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype end = mergeFieldEnd(text, position);
        if (end < 0) {
            end = markupEnd(text, position);
            if (end >= 0 && breaksLine(QStringView(text).mid(position, end - position))) {
                if (position > at)
                    break;
                from = end;
            }
        }
        position = end >= 0 ? end : position + 1;
    }
    const QString line =
        QTextDocumentFragment::fromHtml(text.mid(from, qMin(position, text.size()) - from)).toPlainText();
    return line.simplified();
}

QVector<WordSpan> readableWords(const QString &text, bool html)
{
    QVector<WordSpan> words;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype skip = mergeFieldEnd(text, at);
        if (skip < 0 && html)
            skip = markupEnd(text, at);
        if (skip >= 0) {
            at = skip;
            continue;
        }
        if (!isWordChar(text.at(at))) {
            ++at;
            continue;
        }
        // A word starts here: an address starting with it is no word at all.
        if (const qsizetype address = addressEnd(text, at); address >= 0) {
            at = address;
            continue;
        }
        qsizetype end = at;
        while (end < text.size() && isWordChar(text.at(end)))
            ++end;
        // Apostrophes around a word are quotes, not part of it.
        qsizetype first = at;
        qsizetype last = end;
        while (first < last && !text.at(first).isLetterOrNumber())
            ++first;
        while (last > first && !text.at(last - 1).isLetterOrNumber())
            --last;
        const QStringView word = QStringView(text).mid(first, last - first);
        const bool hasDigit = std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
        if (!word.isEmpty() && !hasDigit)
            words.append({first, last - first});
        at = end;
    }
    return words;
}
