/*
 * Builds the header lines of an outgoing message: the Date text, then the X-Mailer, X-Sender, Date
 * and From block. It also builds the To line in personal or group form, the Subject block with
 * optional Reply-To, Errors-To and X-URL lines, and the Message-ID lines. Each line ends in CR LF,
 * and addresses, names and the subject pass through headerSafe or quotedHeaderSafe before they go
 * in. MessageIds fixes a prefix and domain once and numbers each line it hands out.
 */
#include "engine/headerblock.h"

#include "engine/headertext.h"

#include "common/generalprocedures.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QSysInfo>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString optionalLine(const QString &name, const QString &value)
{
    // A blank or whitespace-only value drops the whole line, giving the empty text.
    return value.trimmed().isEmpty() ? QString() : name + QStringLiteral(": ") + value + kCrLf;
}

// The zone of the Date header: sign, hours and minutes ("+0530", "-0500").
QString ZoneText(int offsetFromUtcSeconds)
{
    const QChar sign = offsetFromUtcSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // Seconds are cut to whole minutes: 19800 seconds gives 330 minutes, "+0530"; -18000 gives
    // "-0500"; zero gives "+0000".
    const int minutes = qAbs(offsetFromUtcSeconds) / 60;
    return sign +
           QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// RFC 5322 atext: what a display name may hold without quotes, beside blanks.
bool isAtext(QChar c)
{
    // Only ASCII letters and digits count, so a name holding any other letter is quoted by phrase.
    return (c.unicode() < 0x80 && c.isLetterOrNumber()) || QStringLiteral("!#$%&'*+-/=?^_`{|}~").contains(c);
}

// A run of atext, as dot-atom-text joins them.
bool isAtom(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), isAtext);
}

QString phrase(const QString &name)
{
    // A name made only of atext and blanks goes in as it is; anything else is quoted through
    // quotedHeaderSafe. "Sales Team" stays as it is, while "Smith, Ann" is quoted.
    const bool plain = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return isAtext(c) || c == QLatin1Char(' '); });
    return plain ? name : QLatin1Char('"') + quotedHeaderSafe(name) + QLatin1Char('"');
}

QString unquoted(const QString &name)
{
    // Strips one pair of enclosing quotes, so the name is not quoted twice when PersonalToLine
    // quotes it again.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2);
    return name;
}

// A bare address: a local part and a domain, without blanks or brackets.
bool isAddressSpec(const QString &text)
{
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    // The last "@" must have text on both sides and nothing may be blank or a bracket: "a@b"
    // passes, while "@b", "a@" and "a b@c" fail.
    return at > 0 && at < text.size() - 1 &&
           std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>'); });
}

// A mailbox of the group text; its domain goes in ASCII form, as readers
// find the address only there.
QString mailboxToLine(const QString &name, const QString &address)
{
    const QString ascii = asciiDomainAddress(address);
    // When asciiDomainAddress gives the empty text, the address goes in as it came.
    const QString sent = ascii.isEmpty() ? address : ascii;
    return name.isEmpty() ? QStringLiteral("To: <") + sent + QStringLiteral(">") + kCrLf : PersonalToLine(name, sent);
}

} // namespace

QString DateStampText(const QDateTime &localTime)
{
    // The C locale gives English day and month names whatever the system locale is; the format
    // puts two blanks between the year and the time.
    return QLocale::c().toString(localTime, QStringLiteral("ddd, dd MMM yyyy  HH:mm:ss")) + QLatin1Char(' ') +
           ZoneText(localTime.offsetFromUtc());
}

QString StartDateText(const QDateTime &localTime)
{
    // A 12-hour time with AM or PM, also in the C locale and also with two blanks before the time.
    return QLocale::c().toString(localTime, QStringLiteral("MMM dd yyyy  hh:mm AP"));
}

QString BuildHeaderBlock(const QString &xMailerLine, const QString &fromAddress, const QString &displayName,
                         const QString &dateValue)
{
    const QString address = headerSafe(fromAddress);
    // A blank display name gives a bare "From: <address>"; any other name is quoted.
    const QString fromLine = displayName.trimmed().isEmpty()
                                 ? QString(QStringLiteral("From: <") + address + QStringLiteral(">"))
                                 : QString(QStringLiteral("From: \"") + quotedHeaderSafe(displayName) +
                                           QStringLiteral("\" <") + address + QStringLiteral(">"));
    return xMailerLine + kCrLf + QStringLiteral("X-Sender: ") + address + kCrLf + QStringLiteral("Date: ") + dateValue +
           kCrLf + fromLine + kCrLf;
}

QString PersonalToLine(const QString &toName, const QString &address)
{
    return QStringLiteral("To: \"") + quotedHeaderSafe(toName) + QStringLiteral("\" <") + headerSafe(address) +
           QStringLiteral(">") + kCrLf;
}

QString GroupToLine(const QString &toName)
{
    const QString text = headerSafe(toName).trimmed();
    // Takes three forms. "Name <a@b>" gives a personal To line for that mailbox, and a bare "a@b"
    // gives "To: <a@b>". Any other text names a group with no members, such as "To: Club:;", and
    // empty text becomes "undisclosed-recipients".
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    if (open >= 0 && text.endsWith(QLatin1Char('>'))) {
        const QString address = text.mid(open + 1, text.size() - open - 2).trimmed();
        if (isAddressSpec(address))
            return mailboxToLine(unquoted(text.left(open).trimmed()), address);
    }
    if (isAddressSpec(text))
        return mailboxToLine(QString(), text);
    // The recipients travel in the envelope only: the line names the group
    // and lists none of them.
    const QString name = text.isEmpty() ? QStringLiteral("undisclosed-recipients") : text;
    return QStringLiteral("To: ") + phrase(name) + QStringLiteral(":;") + kCrLf;
}

QString XUrlValue(const QString &url)
{
    const QString trimmed = headerSafe(url).trimmed();
    return trimmed.left(7).toLower() == QStringLiteral("http://") ? trimmed : QStringLiteral("http://") + trimmed;
}

QString BuildSubjectBlock(const QString &subject, const QString &replyTo, const QString &errorsTo, const QString &xUrl)
{
    return QStringLiteral("Subject: ") + headerSafe(subject).trimmed() + kCrLf +
           optionalLine(QStringLiteral("Reply-To"), headerSafe(replyTo).trimmed()) +
           optionalLine(QStringLiteral("Errors-To"), headerSafe(errorsTo).trimmed()) +
           (xUrl.trimmed().isEmpty() ? QString() : QStringLiteral("X-URL: ") + XUrlValue(xUrl) + kCrLf);
}

bool isDotAtomText(QStringView text)
{
    // Every dot-separated piece must be a non-empty run of atext, so "a..b", ".a" and "a." fail,
    // and empty text fails too.
    for (const QStringView atom : qTokenize(text, u'.')) {
        if (!isAtom(atom))
            return false;
    }
    return !text.isEmpty();
}

QString MessageIdDomain(const QString &senderAddress)
{
    // Without an "@", lastIndexOf gives -1 and the whole text is taken as the domain. A domain
    // that is not dot-atom falls back to the machine's host name, then to "localhost".
    const QString domain = senderAddress.mid(senderAddress.lastIndexOf(QLatin1Char('@')) + 1).trimmed();
    if (isDotAtomText(domain))
        return domain;
    const QString host = QSysInfo::machineHostName();
    return isDotAtomText(host) ? host : QStringLiteral("localhost");
}

MessageIds::MessageIds(const QString &domain)
{
    // The prefix is the current milliseconds in base 36 followed by 128 random bits as 32 hex
    // digits. It is fixed for each object, so only the counter changes between lines.
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    QString randomText;
    for (const quint32 word : random)
        randomText += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    m_head = QStringLiteral("Message-ID: <") + QString::number(QDateTime::currentMSecsSinceEpoch(), 36) +
             QLatin1Char('.') + randomText + QLatin1Char('.');
    m_tail = QLatin1Char('@') + domain + QLatin1Char('>') + kCrLf;
}

QString MessageIds::nextLine()
{
    // Pre-increment gives the first line a counter of 1, written in base 36, so the 36th line ends
    // in "10".
    return m_head + QString::number(++m_count, 36) + m_tail;
}
