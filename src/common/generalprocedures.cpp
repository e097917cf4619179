#include "common/generalprocedures.h"

#include <QStringTokenizer>

#include <algorithm>
#include <cstring>

// Every import and list edit checks each address, so the check walks the
// text in place, without copies.
namespace {

QStringView withoutOuterBlanks(QStringView text)
{
    while (!text.isEmpty() && text.front() == QLatin1Char(' '))
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

bool isControlCharacter(QChar c)
{
    if (c.unicode() < 0x80)
        return c.unicode() < 0x20 || c.unicode() == 0x7F;
    return c.category() == QChar::Other_Control;
}

bool holdsControlCharacter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), isControlCharacter);
}

// "?", ":", ",", "!", "@.", ".@", "||", "//", "..", or a blank between
// other characters.
bool holdsForbiddenSequence(QStringView address)
{
    QChar previous;
    for (const QChar c : address) {
        switch (c.unicode()) {
        case '?':
        case ':':
        case ',':
        case '!':
            return true;
        case '.':
            if (previous == QLatin1Char('@') || previous == QLatin1Char('.'))
                return true;
            break;
        case '@':
            if (previous == QLatin1Char('.'))
                return true;
            break;
        case '|':
        case '/':
            if (previous == c)
                return true;
            break;
        default:
            break;
        }
        previous = c;
    }
    return withoutOuterBlanks(address).contains(QLatin1Char(' '));
}

bool isAddressLetter(QChar c)
{
    return c.isLetterOrNumber() || (c.unicode() >= 0x80 && c.isMark());
}

// The characters RFC 5322 allows in an unquoted local part, besides
// letters and digits of any script; an "@" has always been let through.
bool isLocalPartCharacter(QChar c)
{
    static constexpr char Specials[] = "!#$%&'*+-/=?^_`{|}~.@";
    if (isAddressLetter(c))
        return true;
    return c.unicode() < 0x80 && c.unicode() != 0 && std::strchr(Specials, char(c.unicode())) != nullptr;
}

// Host labels of letters and digits of any script and inner hyphens; the
// last label not a number.
bool isDomainName(QStringView domain)
{
    QStringView label;
    for (const QStringView part : qTokenize(domain, u'.')) {
        label = part;
        if (label.isEmpty() || label.front() == QLatin1Char('-') || label.back() == QLatin1Char('-'))
            return false;
        for (const QChar c : label)
            if (!isAddressLetter(c) && c != QLatin1Char('-'))
                return false;
    }
    bool number = false;
    [[maybe_unused]] const qlonglong value = label.toLongLong(&number);
    return !number;
}

// What an address is made of: text that merely has its shape (binary data,
// an entity glued to it) is not an address.
bool holdsAddressCharactersOnly(QStringView address, AddressRules rules)
{
    address = withoutOuterBlanks(address);
    if (rules == AddressRules::UnattendedSender && address.startsWith(QLatin1Char('<')) &&
        address.endsWith(QLatin1Char('>')))
        address = address.mid(1, address.size() - 2);
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 1)
        return false;
    for (const QChar c : address.left(at))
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
    if (firstAt + 1 < address.size() && address.at(firstAt + 1) == QLatin1Char('@'))
        return false;
    const qsizetype lastAt = address.lastIndexOf(QLatin1Char('@'));
    if (address.indexOf(QLatin1Char('.'), lastAt) < 0 || address.at(lastAt - 1) == QLatin1Char('.'))
        return false;
    if (holdsForbiddenSequence(address))
        return false;
    return !address.endsWith(QLatin1Char('.')) && holdsAddressCharactersOnly(address, rules);
}
