#include "common/addressfield.h"

#include "common/generalprocedures.h"
#include "common/mailheaders.h"

namespace {

// The characters that end an atom; a dot does not, so "J. Smith" and
// "ann.lee@x.test" read as written.
bool isSpecial(QChar c)
{
    switch (c.unicode()) {
    case u'(':
    case u')':
    case u'<':
    case u'>':
    case u'@':
    case u',':
    case u';':
    case u':':
    case u'"':
    case u'[':
    case u']':
        return true;
    default:
        return false;
    }
}

// Blanks in a name as one blank, none around it.
QString simplifiedName(const QString &name)
{
    return decodeEncodedWords(name.simplified()).simplified();
}

// Reads a field from its start to its end, once: every look ahead ends at
// the next comma, where reading goes on, so a field is read in time linear
// in its size.
class FieldReader
{
  public:
    explicit FieldReader(QStringView value)
        : m_s(value)
    {}

    QList<FieldMailbox> mailboxes()
    {
        while (!atEnd())
            readItem(false);
        return m_found;
    }

  private:
    // A word of a phrase or a local part: its text (a quoted string's
    // without its quotes and escapes) and how it stands written.
    struct Word
    {
        QString text;
        QStringView written;
    };

    bool atEnd() const { return m_i >= m_s.size(); }
    QChar peek() const { return m_s.at(m_i); }

    // Blanks and comments; a comment's text goes to `comments`.
    void skipSpaceAndComments(QStringList *comments)
    {
        while (!atEnd()) {
            if (peek().isSpace()) {
                ++m_i;
            } else if (peek() == u'(') {
                const QString text = bracketed(u'(', u')');
                if (comments)
                    *comments << text;
            } else {
                return;
            }
        }
    }

    // A comment (nested ones kept as written inside it) or a quoted
    // string from its opening character: its text, escapes taken off. One
    // left open runs to the end, as mail readers take it.
    QString bracketed(QChar open, QChar close)
    {
        QString text;
        int depth = 0;
        for (++m_i; !atEnd(); ++m_i) {
            const QChar c = peek();
            if (c == u'\\' && m_i + 1 < m_s.size()) {
                text += m_s.at(++m_i);
                continue;
            }
            if (c == close && depth == 0) {
                ++m_i;
                break;
            }
            if (open != close)
                depth += c == open ? 1 : c == close ? -1 : 0;
            text += c;
        }
        return text;
    }

    Word word()
    {
        const qsizetype start = m_i;
        if (peek() == u'"') {
            QString text = bracketed(u'"', u'"');
            return {std::move(text), m_s.sliced(start, m_i - start)};
        }
        while (!atEnd() && !peek().isSpace() && !isSpecial(peek()))
            ++m_i;
        const QStringView atom = m_s.sliced(start, m_i - start);
        return {atom.toString(), atom};
    }

    // A domain literal ("[192.0.2.1]") as written.
    QStringView domainLiteral()
    {
        const qsizetype start = m_i;
        while (!atEnd() && peek() != u']')
            m_i += peek() == u'\\' ? 2 : 1;
        m_i = std::min(m_i + 1, m_s.size());
        return m_s.sliced(start, m_i - start);
    }

    // Where angle brackets open before the item ends (at a comma or a
    // semicolon outside quotes and comments), or -1.
    qsizetype angleAhead() const
    {
        bool quoted = false;
        int comment = 0;
        for (qsizetype at = m_i; at < m_s.size(); ++at) {
            const QChar c = m_s.at(at);
            if (c == u'\\')
                ++at;
            else if (quoted)
                quoted = c != u'"';
            else if (c == u'(')
                ++comment;
            else if (comment > 0)
                comment -= c == u')' ? 1 : 0;
            else if (c == u'"')
                quoted = true;
            else if (c == u'<')
                return at;
            else if (c == u',' || c == u';')
                return -1;
        }
        return -1;
    }

    // The domain of an addr-spec after its "@": atoms joined by dots, or a
    // domain literal, blanks and comments between them left out.
    QString domain(QStringList &comments)
    {
        skipSpaceAndComments(&comments);
        if (!atEnd() && peek() == u'[')
            return domainLiteral().toString();
        QString text;
        while (!atEnd() && !isSpecial(peek()) && (text.isEmpty() || text.endsWith(u'.') || peek() == u'.')) {
            text += word().written;
            skipSpaceAndComments(&comments);
        }
        return text;
    }

    // The address inside angle brackets, from the "<": an obsolete route
    // ("<@relay.test:ann@x.test>") left out, a doubled bracket taken off.
    QString angleAddress(QStringList &comments)
    {
        ++m_i;
        skipSpaceAndComments(&comments);
        if (!atEnd() && peek() == u'@') {
            const qsizetype colon = m_s.indexOf(u':', m_i);
            const qsizetype close = m_s.indexOf(u'>', m_i);
            if (colon >= 0 && (close < 0 || colon < close))
                m_i = colon + 1;
        }
        QString address;
        for (skipSpaceAndComments(&comments); !atEnd(); skipSpaceAndComments(&comments)) {
            const QChar c = peek();
            if (c == u'>') {
                ++m_i;
                break;
            }
            if (c == u',' || c == u';')
                break;
            if (c == u'"') {
                address += word().written;
            } else if (c == u'[') {
                address += domainLiteral();
            } else if (c == u'@') {
                address += c;
                ++m_i;
            } else if (isSpecial(c)) {
                ++m_i;
            } else {
                address += word().written;
            }
        }
        return address;
    }

    void add(const QString &name, const QString &address)
    {
        if (!address.isEmpty())
            m_found << FieldMailbox{simplifiedName(name), address};
    }

    static QString wordTexts(const QList<Word> &words)
    {
        QStringList texts;
        for (const Word &w : words)
            texts << w.text;
        return texts.join(u' ');
    }

    // The words of a local part as written, blanks beside its dots left
    // out ("ann . lee" is ann.lee).
    static QString localPart(const QList<Word> &words)
    {
        QString text;
        for (const Word &w : words) {
            if (!text.isEmpty() && !text.endsWith(u'.') && !w.written.startsWith(u'.'))
                text += u' ';
            text += w.written;
        }
        return text;
    }

    // One mailbox, or a group, up to its comma (which is passed) or, in a
    // group, its semicolon (which is not).
    void readItem(bool inGroup)
    {
        const qsizetype start = m_i;
        QList<Word> phrase;
        QStringList comments;
        for (skipSpaceAndComments(&comments); !atEnd(); skipSpaceAndComments(&comments)) {
            const QChar c = peek();
            if (c == u'<' || c == u'@' || c == u',' || c == u';' || (c == u':' && !inGroup && !phrase.isEmpty()))
                break;
            if (c == u'"' || !isSpecial(c))
                phrase << word();
            else
                ++m_i; // a stray bracket or colon
        }
        const QChar stop = atEnd() ? QChar() : peek();
        if (stop == u':') {
            readGroup();
            return;
        }
        if (stop == u'@') {
            if (const qsizetype angle = angleAhead(); angle >= 0) {
                // "ann@old.example <ann@new.example>": all before the
                // brackets is the name a writer forgot to quote.
                QString name = m_s.sliced(start, angle - start).toString();
                m_i = angle;
                add(name.remove(u'"'), angleAddress(comments));
            } else {
                ++m_i;
                const QString address = localPart(phrase) + u'@' + domain(comments);
                skipSpaceAndComments(&comments);
                add(comments.join(u' '), address);
            }
        } else if (stop == u'<') {
            const QString address = angleAddress(comments);
            skipSpaceAndComments(&comments);
            add(phrase.isEmpty() ? comments.join(u' ') : wordTexts(phrase), address);
        } else if (!phrase.isEmpty()) {
            // A local part alone ("postmaster"), as mail readers keep it.
            add(comments.join(u' '), localPart(phrase));
        }
        endItem(inGroup);
    }

    // A group's mailboxes, from its colon to its semicolon; its name is no
    // mailbox.
    void readGroup()
    {
        ++m_i;
        for (skipSpaceAndComments(nullptr); !atEnd(); skipSpaceAndComments(nullptr)) {
            if (peek() == u';') {
                ++m_i;
                return;
            }
            readItem(true);
        }
    }

    // Past what is left of an item: text after its address that no reader
    // takes, up to the comma that ends it.
    void endItem(bool inGroup)
    {
        while (!atEnd()) {
            const QChar c = peek();
            if (c == u'"' || c == u'(') {
                bracketed(c, c == u'"' ? c : QChar(u')'));
                continue;
            }
            if (c == u';' && inGroup)
                return;
            ++m_i;
            if (c == u',' || c == u';')
                return;
        }
    }

    QStringView m_s;
    qsizetype m_i = 0;
    QList<FieldMailbox> m_found;
};

bool endsAddressWord(QChar c)
{
    return c.isSpace() || c == u'<' || c == u'>' || c == u'(' || c == u')' || c == u'[' || c == u']' || c == u',' ||
           c == u';' || c == u':' || c == u'"' || c == u'\'';
}

} // namespace

QList<FieldMailbox> fieldMailboxes(QStringView value)
{
    return FieldReader(value).mailboxes();
}

std::optional<QString> soleMailboxAddress(QStringView value)
{
    const QList<FieldMailbox> found = fieldMailboxes(value);
    if (found.size() != 1)
        return std::nullopt;
    return found.first().address;
}

bool holdsAddress(QStringView text)
{
    for (qsizetype at = text.indexOf(u'@'); at >= 0; at = text.indexOf(u'@', at + 1)) {
        qsizetype start = at;
        while (start > 0 && !endsAddressWord(text.at(start - 1)))
            --start;
        qsizetype end = at + 1;
        while (end < text.size() && !endsAddressWord(text.at(end)))
            ++end;
        if (IsValidEmailAddress(text.sliced(start, end - start).toString()))
            return true;
    }
    return false;
}
