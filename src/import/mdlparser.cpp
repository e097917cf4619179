/*
 * Finds e-mail addresses in a piece of text and guesses their owners' names. FindNextEmailAddress
 * locates the next address, checks it, rejects one on a Message-Id line and then calls
 * ParseNamesNearAddress, which turns the 1-based positions into 0-based ones. namesOf removes a
 * title from the text and hands the rest to guessNamesNearAddress with a case-sensitive style that
 * uses HeaderEndings and reads quoted comma records.
 */
#include "import/mdlparser.h"

#include "import/addressscan.h"
#include "import/namerules.h"

namespace {

// Searched case-insensitively in this order; only the first title found is removed.
const QStringList Titles = {QStringLiteral("Mr. "), QStringLiteral("Ms. "), QStringLiteral("Mrs. "),
                            QStringLiteral("Miss. "), QStringLiteral("Dr. ")};
// Header words whose last two letters let a display name start after the ":".
const QStringList HeaderEndings = {QStringLiteral("om"), QStringLiteral("OM"), QStringLiteral("TO"),
                                   QStringLiteral("To"), QStringLiteral("CC"), QStringLiteral("Cc"),
                                   QStringLiteral("cc")};

struct TitleCut
{
    qsizetype at = -1;
    qsizetype length = 0;
};

TitleCut findTitle(const QString &text)
{
    // Every title ends so: most texts hold none.
    if (!text.contains(QLatin1String(". ")))
        return {};
    for (const QString &title : Titles) {
        const qsizetype at = text.indexOf(title, 0, Qt::CaseInsensitive);
        if (at >= 0)
            return {at, title.size()};
    }
    return {};
}

NameRuleStyle finderStyle()
{
    NameRuleStyle style;
    style.cs = Qt::CaseSensitive;
    style.headerEndings = HeaderEndings;
    style.quotedRecords = true;
    return style;
}

NameGuess namesOf(QString text, qsizetype start, qsizetype end, bool lessThan, const QString &userName)
{
    const TitleCut title = findTitle(text);
    if (title.at >= 0) {
        text.remove(title.at, title.length);
        if (title.at < start) {
            start -= title.length;
            end -= title.length;
        }
    }
    return guessNamesNearAddress(text, start, end, lessThan, userName, finderStyle());
}

} // namespace

void ParseNamesNearAddress(const QString &text, qint32 startPos, qint32 endPos, bool lessThan, const QString &userName,
                           QString &firstName, QString &lastName)
{
    const NameGuess guess = namesOf(text, startPos - 1, endPos - 1, lessThan, userName);
    firstName = guess.first;
    lastName = guess.last;
}

QString FindNextEmailAddress(const QString &text, qint32 &position, QString &firstName, QString &lastName)
{
    const AddressBounds bounds = locateAddress(text, qsizetype(position) - 1);
    position = bounds.nextPosition();
    if (bounds.kind != AddressBounds::Found)
        return {};
    const QString candidate = bounds.address(text);
    if (!isFoundAddress(candidate))
        return {};
    if (isOnMessageIdLine(text, bounds.start)) {
        // A position of 0 tells the caller the search is over.
        position = 0;
        return {};
    }
    // Positions go back to 1-based here, because ParseNamesNearAddress subtracts one again.
    ParseNamesNearAddress(text, qint32(bounds.start + 1), qint32(bounds.endOfQuoted() + 1), bounds.afterAngle,
                          bounds.userName(text), firstName, lastName);
    if (firstName.compare(nameNotFound(), Qt::CaseInsensitive) == 0)
        firstName.clear();
    return candidate;
}
