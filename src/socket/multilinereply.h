#pragma once

#include <QByteArray>

// A multi-line POP3 reply (LIST, UIDL, RETR, TOP) as it arrives, one piece at
// a time. Each piece is looked at once: the reply's end is its last five
// bytes, CR LF "." CR LF. With a limit, only the first bytes up to it are
// kept, cut back to a whole line (a line longer than mail allows, to its
// last blank or tag's edge); the rest is counted and dropped, so a reply of
// any size takes bounded memory.
class MultiLineReply
{
  public:
    // A new reply; a limit of 0 keeps all of it.
    void start(qint64 keepLimit);
    void absorb(const QByteArray &piece);

    bool complete() const { return m_complete; }
    // True when bytes past the limit were dropped.
    bool cut() const { return m_cut; }
    qint64 received() const { return m_received; }
    // The kept bytes, ending with the closing "." line.
    QByteArray text() const;

  private:
    qint64 m_limit = 0;
    qint64 m_received = 0;
    QByteArray m_kept;
    QByteArray m_lastBytes; // the last five bytes received
    bool m_cut = false;
    bool m_complete = false;
};
