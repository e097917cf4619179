#include "common/generalprocedures.h"

#include "common/stringfunctions.h"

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
    return !address.endsWith(QLatin1Char('.'));
}

int SplitDelimited(const QString &text, QStringList &parts, const QString &separator)
{
    parts.clear();
    qsizetype start = 0;
    if (!separator.isEmpty()) {
        for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, start)) {
            parts.append(text.mid(start, at - start));
            start = at + 1;
        }
    }
    parts.append(text.mid(start));
    return int(parts.size() - 1);
}

bool JoinBracketedFields(const QStringList &names, QString &output)
{
    output.clear();
    if (names.isEmpty())
        return false;
    QStringList bracketed;
    for (const QString &name : names)
        if (!name.isEmpty())
            bracketed.append(QLatin1Char('[') + name + QLatin1Char(']'));
    output = bracketed.join(QLatin1Char(','));
    return true;
}

void SplitPath(const QString &path, QString &folder, QString &file)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    folder = path.left(slash + 1);
    file = slash < 0 ? QString() : path.mid(slash + 1);
    if (slash < 0)
        folder = path;
}
