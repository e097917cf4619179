#include "socket/multilinereply.h"

namespace {

constexpr char EndOfReply[] = "\r\n.\r\n";
constexpr qsizetype EndOfReplySize = sizeof EndOfReply - 1;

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
        // Only whole lines are kept: a cut line could read as another word.
        const qsizetype lastLineEnd = m_kept.lastIndexOf('\n');
        m_kept.truncate(lastLineEnd + 1);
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
