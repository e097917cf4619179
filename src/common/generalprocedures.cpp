#include "common/generalprocedures.h"

#include "common/stringfunctions.h"

#include <QStringList>

namespace {

bool holdsControlCharacter(const QString &text)
{
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

bool holdsForbiddenSequence(const QString &address)
{
    static const QStringList forbidden = {"@.", ".@", "?", ":", ",", "||", "!", "//", ".."};
    for (const QString &s : forbidden)
        if (address.contains(s))
            return true;
    return trimBlanks(address).contains(QLatin1Char(' '));
}

bool isAddressLetter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// The characters RFC 5322 allows in an unquoted local part, besides
// letters and digits of any script; an "@" has always been let through.
bool isLocalPartCharacter(QChar c)
{
    static const QString Specials = QStringLiteral("!#$%&'*+-/=?^_`{|}~.@");
    return isAddressLetter(c) || Specials.contains(c);
}

// Host labels of letters and digits of any script and inner hyphens; the
// last label not a number.
bool isDomainName(const QString &domain)
{
    const QStringList labels = domain.split(QLatin1Char('.'));
    for (const QString &label : labels) {
        if (label.isEmpty() || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label)
            if (!isAddressLetter(c) && c != QLatin1Char('-'))
                return false;
    }
    bool number = false;
    labels.last().toLongLong(&number);
    return !number;
}

// What an address is made of: text that merely has its shape (binary data,
// an entity glued to it) is not an address.
bool holdsAddressCharactersOnly(QString address, AddressRules rules)
{
    address = trimBlanks(address);
    if (rules == AddressRules::UnattendedSender && address.startsWith(QLatin1Char('<')) &&
        address.endsWith(QLatin1Char('>')))
        address = address.mid(1, address.size() - 2);
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 1)
        return false;
    for (const QChar c : QStringView(address).left(at))
        if (!isLocalPartCharacter(c))
            return false;
    return isDomainName(address.mid(at + 1));
}

} // namespace

bool IsValidEmailAddress(const QString &address, AddressRules rules)
{
    if (address.isEmpty() || holdsControlCharacter(address))
        return false;
    const qsizetype firstAt = address.indexOf(QLatin1Char('@'));
    if (firstAt < 1)
        return false;
    if (rules == AddressRules::MainProgram &&
        (address.contains(QLatin1Char('<')) || address.contains(QLatin1Char('>'))))
        return false;
    if (address.mid(firstAt + 1, 1) == QLatin1String("@"))
        return false;
    const qsizetype lastAt = address.lastIndexOf(QLatin1Char('@'));
    if (address.indexOf(QLatin1Char('.'), lastAt) < 0 || address.at(lastAt - 1) == QLatin1Char('.'))
        return false;
    if (holdsForbiddenSequence(address))
        return false;
    return !address.endsWith(QLatin1Char('.')) && holdsAddressCharactersOnly(address, rules);
}
