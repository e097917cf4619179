#include "socket/multilinereply.h"

namespace {

constexpr char EndOfReply[] = "\r\n.\r\n";
constexpr qsizetype EndOfReplySize = sizeof EndOfReply - 1;

// A line of mail holds at most 998 characters and its CR LF.
constexpr qsizetype LongestMailLine = 1000;

// Where bytes cut at the limit end. Only whole lines are kept: a cut line
// could read as another word. A longer line than mail allows, such as a body
// of HTML written as one line, would drop all of the body that way: it is
// kept up to its last blank or tag's edge, where no word is cut.
qsizetype keptEnd(const QByteArray &kept)
{
    const qsizetype lineStart = kept.lastIndexOf('\n') + 1;
    if (kept.size() - lineStart <= LongestMailLine)
        return lineStart;
    for (qsizetype i = kept.size() - 1; i >= lineStart; --i) {
        const char c = kept.at(i);
        if (c == '>')
            return i + 1;
        if (c == ' ' || c == '\t' || c == '\r' || c == '<')
            return i;
    }
    return lineStart;
}

} // namespace

void MultiLineReply::start(qint64 keepLimit)
{
    m_limit = keepLimit;
    m_received = 0;
    m_kept.clear();
    m_lastBytes.clear();
    m_cut = false;
    m_complete = false;
}

void MultiLineReply::absorb(const QByteArray &piece)
{
    if (piece.isEmpty())
        return;
    m_received += piece.size();
    m_lastBytes.append(piece.right(EndOfReplySize));
    m_lastBytes = m_lastBytes.right(EndOfReplySize);
    m_complete = m_lastBytes == EndOfReply;
    if (m_limit <= 0) {
        m_kept += piece;
        return;
    }
    const qint64 room = m_limit - m_kept.size();
    if (room >= piece.size() && !m_cut) {
        m_kept += piece;
        return;
    }
    if (!m_cut) {
        m_kept += piece.left(room);
        m_kept.truncate(keptEnd(m_kept));
        m_cut = true;
    }
}

QByteArray MultiLineReply::text() const
{
    if (!m_cut)
        return m_kept;
    QByteArray closed = m_kept;
    if (!closed.isEmpty() && !closed.endsWith("\r\n"))
        closed.append("\r\n");
    return closed.append(".\r\n");
}
