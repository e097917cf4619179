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

// A word of a phrase or a local part, as it stands written: a field may
// hold a great many, and only a name needs their text.
struct Word
{
    QStringView written;
    bool quoted = false;

    // Its text: a quoted string's without its quotes and escapes.
    QString text() const
    {
        if (!quoted)
            return written.toString();
        QString text;
        for (qsizetype i = 1; i < written.size(); ++i) {
            if (written.at(i) == u'\\' && i + 1 < written.size())
                ++i;
            else if (written.at(i) == u'"')
                break;
            text += written.at(i);
        }
        return text;
    }
};

} // namespace

Q_DECLARE_TYPEINFO(Word, Q_RELOCATABLE_TYPE);

namespace {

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

    // Whether the field held a bracket or a colon that opens or closes
    // nothing, which is part of no mailbox.
    bool heldStray() const { return m_strays; }

  private:
    bool atEnd() const { return m_i >= m_s.size(); }
    QChar peek() const { return m_s.at(m_i); }

    // Blanks and comments; a comment's text goes to `comments`. Whether
    // there were any.
    bool skipSpaceAndComments(QStringList *comments)
    {
        const qsizetype start = m_i;
        while (!atEnd()) {
            if (peek().isSpace()) {
                ++m_i;
            } else if (peek() == u'(') {
                QString text;
                bracketed(u'(', u')', comments ? &text : nullptr);
                if (comments)
                    *comments << text;
            } else {
                break;
            }
        }
        return m_i > start;
    }

    // Past a comment (nested ones kept as written inside it) or a quoted
    // string from its opening character; its text, escapes taken off, to
    // `text` where asked for. One left open runs to the end, as mail
    // readers take it.
    void bracketed(QChar open, QChar close, QString *text = nullptr)
    {
        int depth = 0;
        for (++m_i; !atEnd(); ++m_i) {
            QChar c = peek();
            if (c == u'\\' && m_i + 1 < m_s.size()) {
                c = m_s.at(++m_i);
            } else if (c == close && depth == 0) {
                ++m_i;
                break;
            } else if (open != close) {
                depth += c == open ? 1 : c == close ? -1 : 0;
            }
            if (text)
                *text += c;
        }
    }

    Word word()
    {
        const qsizetype start = m_i;
        if (peek() == u'"') {
            bracketed(u'"', u'"');
            return {m_s.sliced(start, m_i - start), true};
        }
        while (!atEnd() && !peek().isSpace() && !isSpecial(peek()))
            ++m_i;
        return {m_s.sliced(start, m_i - start)};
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
    // semicolon outside quotes and comments, or a line break, which no
    // unfolded field holds and no one name spans), or -1. A look that found none
    // answers for every later start before the end it reached, so the
    // mailboxes of one item ("a@x.test b@x.test ...") are not looked over
    // again each.
    qsizetype angleAhead()
    {
        if (m_i >= m_noAngleFrom && m_i < m_noAngleTo)
            return -1;
        bool quoted = false;
        int comment = 0;
        qsizetype at = m_i;
        for (; at < m_s.size(); ++at) {
            const QChar c = m_s.at(at);
            if (quoted || comment > 0) {
                if (c == u'\\')
                    ++at;
                else if (quoted)
                    quoted = c != u'"';
                else
                    comment += c == u'(' ? 1 : c == u')' ? -1 : 0;
            } else if (c == u'(') {
                ++comment;
            } else if (c == u'"') {
                quoted = true;
            } else if (c == u'<') {
                return at;
            } else if (c == u',' || c == u';' || c == u'\r' || c == u'\n') {
                break;
            }
        }
        m_noAngleFrom = m_i;
        m_noAngleTo = at;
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

    // An obsolete route before an address in angle brackets
    // ("<@relay.test:ann@x.test>"), up to its colon. A route is domains
    // and commas: the look for its colon ends where one cannot go on.
    void skipRoute()
    {
        if (atEnd() || peek() != u'@')
            return;
        for (qsizetype at = m_i; at < m_s.size(); ++at) {
            const QChar c = m_s.at(at);
            if (c == u':') {
                m_i = at + 1;
                return;
            }
            if (c == u'<' || c == u'>' || c == u';' || c == u'"' || c == u'(')
                return;
        }
    }

    // "mailto:" before an address in angle brackets, as mail clients link
    // an address written in plain text; one a blank follows is no link.
    void skipMailto()
    {
        static constexpr QLatin1StringView scheme("mailto:");
        const QStringView rest = m_s.sliced(m_i);
        if (rest.startsWith(scheme, Qt::CaseInsensitive) && rest.size() > scheme.size() &&
            !rest.at(scheme.size()).isSpace())
            m_i += scheme.size();
    }

    // The address inside angle brackets, from the "<", as written: a route
    // or "mailto:" before it left out, and blanks and comments beside its
    // dots and its "@" ("<ann . lee @ x.test>" is ann.lee@x.test). A blank
    // between two words and any other special stay where they stand, so
    // the address is no valid one: words are never joined to make one.
    QString angleAddress(QStringList &comments)
    {
        ++m_i;
        skipSpaceAndComments(&comments);
        // Brackets in brackets ("<<a@x.test>>"): the address is the
        // innermost's, as mail readers read it, and the outer ones open
        // and close no mailbox.
        while (!atEnd() && peek() == u'<') {
            m_strays = true;
            ++m_i;
            skipSpaceAndComments(&comments);
        }
        skipRoute();
        skipMailto();
        QString address;
        for (bool spaced = skipSpaceAndComments(&comments); !atEnd(); spaced = skipSpaceAndComments(&comments)) {
            const QChar c = peek();
            if (c == u'>') {
                ++m_i;
                break;
            }
            if (c == u',' || c == u';')
                break;
            QStringView piece;
            if (c == u'[') {
                piece = domainLiteral();
            } else if (c == u'"' || !isSpecial(c)) {
                piece = word().written;
            } else {
                piece = m_s.sliced(m_i, 1);
                ++m_i;
            }
            if (spaced && !address.isEmpty() && !joinsWithoutBlank(address.back()) && !joinsWithoutBlank(piece.front()))
                address += u' ';
            address += piece;
        }
        return address;
    }

    // A dot or an "@", which blanks beside them in an address do not part.
    static bool joinsWithoutBlank(QChar c) { return c == u'.' || c == u'@'; }

    void add(const QString &name, const QString &address)
    {
        // An "@" with neither a local part nor a domain is no address, as
        // mail readers read it.
        if (!address.isEmpty() && address != u"@")
            m_found << FieldMailbox{simplifiedName(name), address};
    }

    static QString wordTexts(const QList<Word> &words)
    {
        QString texts;
        for (const Word &w : words) {
            if (!texts.isEmpty())
                texts += u' ';
            texts += w.text();
        }
        return texts;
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
    // group, its semicolon (which is not). Text after a mailbox's address
    // that is no comment is read as a mailbox of its own ("<a@x.test>
    // <b@x.test>" is two), as mail readers read it: never left out. A stray
    // bracket or colon ends the words before it, which are never joined
    // across it ("aa>@x.test" is "aa" and "@x.test").
    void readItem(bool inGroup)
    {
        const qsizetype start = m_i;
        QList<Word> phrase;
        QStringList comments;
        for (skipSpaceAndComments(&comments); !atEnd(); skipSpaceAndComments(&comments)) {
            const QChar c = peek();
            if (c == u'<' || c == u'@' || c == u',' || c == u';' || (c == u':' && !inGroup && !phrase.isEmpty()))
                break;
            if (c == u'"' || !isSpecial(c)) {
                phrase << word();
            } else if (phrase.isEmpty()) {
                ++m_i;
                m_strays = true;
            } else {
                break;
            }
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
            // A local part alone ("postmaster"), as mail readers keep it;
            // a quoted string alone is its text ("\"ann@x.test\"").
            add(comments.join(u' '),
                phrase.size() == 1 && phrase.first().quoted ? phrase.first().text() : localPart(phrase));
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

    // Past the comma that ends an item, or outside a group its semicolon;
    // other text before it is the next item's.
    void endItem(bool inGroup)
    {
        skipSpaceAndComments(nullptr);
        if (!atEnd() && (peek() == u',' || (peek() == u';' && !inGroup)))
            ++m_i;
    }

    QStringView m_s;
    qsizetype m_i = 0;
    // The span the last look for angle brackets went over without one.
    qsizetype m_noAngleFrom = 0;
    qsizetype m_noAngleTo = 0;
    QList<FieldMailbox> m_found;
    bool m_strays = false;
};

// Whether a text is read as it stands, as nearly every cell is: no special
// in it but "@". Blanks beside its dots and its "@" are kept, so the text is
// no address ("ann @x.test"), as words are never joined to make one.
bool readsAsWritten(QStringView text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return isSpecial(c) && c != u'@'; });
}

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

std::optional<FieldMailbox> cellMailbox(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (readsAsWritten(trimmed)) {
        QString address = trimmed.toString();
        if (!IsValidEmailAddress(address))
            return std::nullopt;
        return FieldMailbox{{}, address};
    }
    // A control character inside is no mailbox (a forged
    // "a@x.test\r\nRCPT TO:<b@y.test>" is refused whole); a line break
    // folding a header is a blank.
    if (std::any_of(trimmed.begin(), trimmed.end(),
                    [](QChar c) { return !c.isSpace() && c.category() == QChar::Other_Control; }))
        return std::nullopt;
    FieldReader reader(trimmed);
    QList<FieldMailbox> found = reader.mailboxes();
    if (found.size() != 1 || reader.heldStray() || !IsValidEmailAddress(found.first().address))
        return std::nullopt;
    FieldMailbox mailbox = std::move(found.first());
    mailbox.address = mailbox.address.trimmed();
    return mailbox;
}

namespace {

// Whether a text holds more than one mailbox, one of them at least with a
// valid address: a typo beside an address ("ann@x.test; bo@x") leaves it
// more than one address, not none.
bool holdsMoreThanOneMailbox(QStringView text)
{
    const QList<FieldMailbox> found = fieldMailboxes(text);
    return found.size() > 1 && std::any_of(found.begin(), found.end(), [](const FieldMailbox &mailbox) {
               return IsValidEmailAddress(mailbox.address);
           });
}

} // namespace

bool holdsTwoAddresses(const QString &text)
{
    return !cellMailbox(text) && holdsMoreThanOneMailbox(text);
}

QString mailboxRefusal(const QString &text)
{
    if (cellMailbox(text))
        return {};
    return holdsMoreThanOneMailbox(text) ? QStringLiteral("holds two addresses") : QStringLiteral("no valid address");
}

bool holdsAddress(QStringView text)
{
    // Each word is looked at once, whatever number of "@" it holds.
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        bool at = false;
        for (; end < text.size() && !endsAddressWord(text.at(end)); ++end)
            at = at || text.at(end) == u'@';
        if (at && IsValidEmailAddress(text.sliced(start, end - start).toString()))
            return true;
        start = end + 1;
    }
    return false;
}
