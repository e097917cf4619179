#include "engine/wordwrap.h"

#include "common/stringfunctions.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kPlainTextHead = QStringLiteral("Content-Type: text/plain\r\n\r\n");

// Where a line without blank is cut: after width characters, but never
// between the two halves of a surrogate pair (an emoji, say), which alone
// are no characters at all. The pair goes to the next line, or stays whole
// on a line of width 1.
qsizetype hardCutLength(const QString &text, qsizetype pos, int width)
{
    const qsizetype cut = pos + width;
    if (cut >= text.size() || !text.at(cut - 1).isHighSurrogate() || !text.at(cut).isLowSurrogate())
        return width;
    return width > 1 ? width - 1 : width + 1;
}

// Where the last CR LF of the piece begins, or -1. Found by its line feed,
// a search for one character that Qt does in vector steps.
qsizetype lastCrLf(QStringView piece)
{
    for (qsizetype feed = piece.lastIndexOf(u'\n'); feed > 0; feed = piece.lastIndexOf(u'\n', feed - 1)) {
        if (piece[feed - 1] == u'\r')
            return feed - 1;
    }
    return -1;
}

} // namespace

QString WordWrap(const QString &text, int width)
{
    if (width < 1 || text.size() < width)
        return text;
    QString result;
    result.reserve(text.size() + text.size() / width * 2 + 4);
    // Pieces are views into the text, appended without copies of their own.
    const QStringView all(text);
    qsizetype pos = 0;
    while (true) {
        const QStringView piece = all.mid(pos, width);
        qsizetype next;
        const qsizetype crlf = lastCrLf(piece);
        if (crlf >= 0) {
            // The line feed begins the next piece and counts toward its width.
            result += piece.first(crlf + 1);
            next = pos + crlf + 1;
        } else if (const qsizetype blank = piece.lastIndexOf(u' '); blank >= 0) {
            result += piece.first(blank + 1);
            result += kCrLf;
            next = pos + blank + 1;
        } else {
            next = pos + hardCutLength(text, pos, width);
            result += all.mid(pos, next - pos);
            result += kCrLf;
        }
        pos = next;
        if (pos + 1 >= text.size() + width)
            return result;
    }
}

void WrapTextPart(QString &text, int /*sendType*/, int width, bool plain)
{
    if (plain) {
        text = WordWrap(text, width);
        return;
    }
    const qsizetype head = indexOfNoCase(text, kPlainTextHead);
    if (head < 0)
        return;
    const qsizetype start = head + kPlainTextHead.size();
    const qsizetype alternative = indexOfNoCase(text, u"--QVXAlternativeMessage", start);
    // Only a mixed delimiter before the alternative one matters; the search
    // stops there instead of running through the images.
    const QStringView before = alternative < 0 ? QStringView(text) : QStringView(text).left(alternative);
    const qsizetype mixed = indexOfNoCase(before, u"--QVXMixedMessage", start);
    const qsizetype delimiter = mixed >= 0 ? mixed : alternative;
    const qsizetype end = delimiter >= 0 ? delimiter - 2 : text.size() - 2;
    if (end <= start)
        return;
    text.replace(start, end - start, WordWrap(text.mid(start, end - start), width));
}
