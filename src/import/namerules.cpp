#include "import/namerules.h"

#include "common/mailheaders.h"
#include "import/addressscan.h"
#include "platform/ui/prompt.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString ManualEnding = QStringLiteral("a name manually if you can.");

// Words that keep a couple or a family as one name.
const QStringList FamilyWords = {QStringLiteral("&"), QStringLiteral(" and "), QStringLiteral("Family"),
                                 QStringLiteral("familey"), QStringLiteral("family")};
const QStringList SuffixWords = {
    QStringLiteral("SR."), QStringLiteral("Sr."), QStringLiteral("Jr."), QStringLiteral("JR."), QStringLiteral("SR"),
    QStringLiteral("JR"),  QStringLiteral("Sr"),  QStringLiteral("Jr"),  QStringLiteral("II"),  QStringLiteral("III")};
// The only suffixes that let four words without a comma be split.
const QStringList GenerationWords = {QStringLiteral("II"), QStringLiteral("III"), QStringLiteral("IV")};

QString withoutLast(const QString &word)
{
    return word.chopped(word.isEmpty() ? 0 : 1);
}

QString capitalised(const QString &word)
{
    if (word.isEmpty())
        return word;
    return word.at(0).toUpper() + word.mid(1);
}

QString unquoted(const QString &name)
{
    if (!name.startsWith(QLatin1Char('"')))
        return name;
    return name.mid(1, name.size() - 2);
}

// Up to four words split at runs of spaces; a fifth holds the rest.
QStringList nameWords(const QString &trimmed)
{
    QStringList words;
    qsizetype from = 0;
    while (words.size() < 4) {
        const qsizetype space = trimmed.indexOf(QLatin1Char(' '), from);
        if (space < 0) {
            words << trimmed.mid(from);
            return words;
        }
        words << trimmed.mid(from, space - from);
        from = space;
        while (from < trimmed.size() && trimmed.at(from) == QLatin1Char(' '))
            ++from;
    }
    if (from < trimmed.size())
        words << trimmed.mid(from);
    return words;
}

QString joined(const QStringList &words, qsizetype from, qsizetype to)
{
    return words.mid(from, to - from + 1).join(QLatin1Char(' '));
}

enum class CommaPlace { None, Inside, Last };

CommaPlace commaPlace(const QString &text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return CommaPlace::None;
    return comma == text.size() - 1 ? CommaPlace::Last : CommaPlace::Inside;
}

NameGuess guessedWithSource(const QString &first, const QString &last, const QString &text)
{
    NameGuess g = NameGuess::confirm(
        first, last, QStringLiteral("The program guessed the following names. Confirm or extract ") + ManualEnding);
    g.showSource = true;
    g.source = text;
    return g;
}

NameGuess unguessable(const QString &text)
{
    return NameGuess::unsettled(text, QStringLiteral("Unable to guess at parsing a name. Extract ") + ManualEnding);
}

NameGuess splitTwo(QStringList w, CommaPlace comma)
{
    if (comma == CommaPlace::Inside)
        return NameGuess::names(w[1], withoutLast(w[0]));
    if (comma == CommaPlace::Last)
        w[1] = withoutLast(w[1]);
    return NameGuess::names(w[0], w[1]);
}

NameGuess splitThree(QStringList w, CommaPlace comma, Qt::CaseSensitivity cs)
{
    if (comma == CommaPlace::Last)
        w[2] = withoutLast(w[2]);
    if (comma != CommaPlace::Inside || SuffixWords.contains(w[2], cs))
        return NameGuess::names(w[0], joined(w, 1, 2));
    if (w[0].endsWith(QLatin1Char(',')))
        return NameGuess::names(joined(w, 1, 2), withoutLast(w[0]));
    return NameGuess::names(w[2], w[0] + QLatin1Char(' ') + withoutLast(w[1]));
}

NameGuess splitFour(QStringList w, CommaPlace comma, Qt::CaseSensitivity cs, const QString &text)
{
    switch (comma) {
    case CommaPlace::None:
        if (GenerationWords.contains(w[3], cs))
            return NameGuess::names(w[0], joined(w, 1, 3));
        return unguessable(text);
    case CommaPlace::Last:
        w[3] = withoutLast(w[3]);
        return NameGuess::names(w[0], joined(w, 1, 3));
    case CommaPlace::Inside:
        if (SuffixWords.contains(w[3], cs))
            return NameGuess::names(w[0], joined(w, 1, 3));
        return guessedWithSource(w[0], withoutLast(w[1]), text);
    }
    return NameGuess::none();
}

// The line that starts each message of an mbox file ("From ann@x.com Mon
// May  4 09:12:01 2026"): what follows its address is a date.
bool isMboxSeparator(const QString &line)
{
    static const QRegularExpression Separator(QStringLiteral("^From \\S+ +(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun) "));
    return line.startsWith(QLatin1String("From ")) && Separator.match(line).hasMatch();
}

struct UserNameGuess
{
    bool applies = false;
    NameGuess guess;
};

// "_" when it occurs from the user name's second character on, else ".":
// john.smith gives John and Smith, a separator standing last no name.
UserNameGuess userNameParts(const QString &userName)
{
    UserNameGuess result;
    for (const QChar separator : {QLatin1Char('_'), QLatin1Char('.')}) {
        const qsizetype at = userName.indexOf(separator, 1);
        if (at < 0)
            continue;
        result.applies = true;
        if (at == userName.size() - 1)
            return result;
        result.guess =
            NameGuess::confirm(capitalised(userName.left(at)), capitalised(userName.mid(at + 1)),
                               QStringLiteral("No name was found but we may guess from \"") + separator +
                                   QStringLiteral("\" in the username. Confirm the guess or extract ") + ManualEnding);
        return result;
    }
    return result;
}

bool quotedFieldsBeforeFirstComma(const QString &text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 1)
        return false;
    const qsizetype open = text.indexOf(QLatin1Char('"'));
    if (open < 0 || open > comma)
        return false;
    const qsizetype close = text.indexOf(QLatin1Char('"'), open + 1);
    return close >= 0 && close < comma;
}

NameGuess commaFieldNames(const QString &line)
{
    const qsizetype first = line.indexOf(QLatin1Char(','));
    if (first < 0)
        return NameGuess::none();
    const QString field1 = trimSpaces(line.left(first));
    const qsizetype second = line.indexOf(QLatin1Char(','), first + 1);
    QString firstName;
    QString lastName;
    if (second < 0) {
        firstName = field1.contains(QLatin1Char('@')) ? trimSpaces(line.mid(first + 1)) : field1;
    } else {
        const QString field2 = line.mid(first + 1, second - first - 1);
        const qsizetype third = line.indexOf(QLatin1Char(','), second + 1);
        const QString field3 = line.mid(second + 1, third < 0 ? -1 : third - second - 1);
        firstName = field1.contains(QLatin1Char('@')) ? field2 : field1;
        lastName = field1.contains(QLatin1Char('@')) ? field3 : field2;
    }
    return NameGuess::names(unquoted(firstName), unquoted(lastName));
}

NameGuess restOfLineNames(const QString &rest)
{
    const QString text = trimSpaces(rest);
    if (text.isEmpty())
        return NameGuess::none();
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0 || comma > 3)
        return NameGuess::names(text);
    const QString afterComma = trimSpaces(text.mid(comma + 1));
    const qsizetype further = afterComma.indexOf(QLatin1Char(','));
    if (further < 0)
        return NameGuess::names(afterComma);
    return NameGuess::names(trimSpaces(afterComma.left(further)), trimSpaces(afterComma.mid(further + 1)));
}

// A name between "(" and ")" after the address: the first "(" from `from`.
NameGuess parenthesisedName(const QString &text, qsizetype from, Qt::CaseSensitivity cs)
{
    const qsizetype open = from < text.size() ? text.indexOf(QLatin1Char('('), from) : -1;
    if (open < 0)
        return NameGuess::none();
    const qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
    if (close < 0)
        return NameGuess::unsettled(
            text.mid(open), QStringLiteral("String seems to have unmatched parenthesis. Extract ") + ManualEnding);
    return splitNameText(text.mid(open + 1, close - open - 1), cs);
}

bool hasParenthesisFrom(const QString &text, qsizetype from)
{
    return from < text.size() && text.indexOf(QLatin1Char('('), from) >= 0;
}

// A display name between double quotes before the address at `start`.
// Escaped quotes (\") inside it must come in pairs.
struct QuotedName
{
    enum Kind {
        NoQuote,  // no usable quote before the address
        OpenOnly, // one quote and no other: the line goes on after it
        Text,     // `text` is the name text
        Broken,   // escaped quotes unmatched: no name
    } kind = NoQuote;
    qsizetype quote = -1; // OpenOnly and Text: where the (opening) quote stands
    qsizetype close = -1; // Text: where the closing quote stands
    QString text;
};

QuotedName quotedDisplayName(const QString &text, qsizetype start)
{
    const auto escaped = [&text](qsizetype at) { return at > 0 && text.at(at - 1) == QLatin1Char('\\'); };
    QuotedName q;
    const qsizetype q1 = text.indexOf(QLatin1Char('"'));
    if (q1 < 0 || q1 >= start || escaped(q1))
        return q;
    const qsizetype q2 = text.indexOf(QLatin1Char('"'), q1 + 1);
    if (q2 < 0) {
        q.kind = QuotedName::OpenOnly;
        q.quote = q1;
        return q;
    }
    qsizetype close = q2;
    if (escaped(q2)) {
        q.kind = QuotedName::Broken;
        const qsizetype q3 = text.indexOf(QLatin1Char('"'), q2 + 1);
        if (q3 < 0)
            return q;
        if (!escaped(q3)) {
            MsgBox(QStringLiteral("Unmatched  \\\" pair at positions ") + QString::number(q2 + 1) +
                   QStringLiteral(" and ") + QString::number(q3 + 1) + QStringLiteral("in string ") + text);
            return q;
        }
        close = text.indexOf(QLatin1Char('"'), q3 + 1);
        if (close < 0) {
            MsgBox(QStringLiteral("Unmatched \" in string ") + text);
            return q;
        }
    }
    q.kind = QuotedName::Text;
    q.quote = q1;
    q.close = close;
    q.text = text.mid(q1 + 1, close - q1 - 1);
    return q;
}

// The words before an address in angle brackets: from after the ":" of a
// header word, else from the start of the line; a leading TAB dropped.
QString wordsBeforeAngle(const QString &text, qsizetype start, const QStringList &headerEndings, Qt::CaseSensitivity cs)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    qsizetype from = 0;
    if (colon >= 2 && colon < start && headerEndings.contains(text.mid(colon - 2, 2), cs))
        from = colon + 1;
    QString words = text.mid(from, std::max<qsizetype>(0, start - 1 - from));
    if (words.startsWith(QLatin1Char('\t')))
        words.remove(0, 1);
    return trimSpaces(words);
}

// A display name with a nickname in escaped quotes ("Ann \"AL\" Lee") is
// the name around it.
QString withoutEscapedNicknames(QString name)
{
    static const QRegularExpression Nickname(QStringLiteral(R"(\\"[^"\\]*\\")"));
    return name.replace(Nickname, QStringLiteral(" "));
}

// Whether only blanks stand between a display name's closing quote and the
// "<" before the address at `start`.
bool quotesWholeDisplayName(const QString &line, qsizetype close, qsizetype start)
{
    const QStringView between = QStringView(line).mid(close + 1, std::max<qsizetype>(0, start - 2 - close));
    return std::all_of(between.begin(), between.end(), [](QChar c) { return c.isSpace(); });
}

NameGuess namesBeforeAngle(QString line, qsizetype start, qsizetype end, const NameRuleStyle &style)
{
    if (start == 1)
        return style.recordWhenAngleFirst ? commaFieldNames(line) : parenthesisedName(line, end + 2, style.cs);
    QuotedName quoted = quotedDisplayName(line, start);
    if (quoted.kind == QuotedName::Text && !quotesWholeDisplayName(line, quoted.close, start)) {
        // A nickname in quotes among the words of a name (Jim "JJ" Jones) is
        // no part of the name: the words around it are.
        const qsizetype cut = quoted.close + 1 - quoted.quote;
        line.remove(quoted.quote, cut);
        start -= cut;
        end -= cut;
        quoted.kind = QuotedName::NoQuote;
    }
    if (quoted.kind == QuotedName::Text)
        return splitNameText(withoutEscapedNicknames(quoted.text), style.cs);
    if (quoted.kind == QuotedName::Broken)
        return NameGuess::none();
    if (quoted.kind == QuotedName::OpenOnly) {
        const qsizetype cut = quoted.quote + 1;
        line = line.mid(cut);
        start -= cut;
        end -= cut;
    }
    const QString words = wordsBeforeAngle(line, start, style.headerEndings, style.cs);
    return words.isEmpty() ? parenthesisedName(line, end + 2, style.cs) : splitNameText(words, style.cs);
}

// Page text around an address: tags (whole, or cut off at either end),
// comment marks, entities and addresses.
void removePageText(QString &text)
{
    static const QRegularExpression Tag(QStringLiteral("<[^<>]*>"));
    text.replace(Tag, QStringLiteral(" "));
    text = text.mid(text.lastIndexOf(QLatin1Char('>')) + 1); // the end of a tag begun before
    if (const qsizetype open = text.indexOf(QLatin1Char('<')); open >= 0)
        text.truncate(open); // a tag that goes on after
    text = decodeHtmlEntities(text);
    QStringList words = text.split(QLatin1Char(' '));
    words.removeIf([](const QString &word) { return word.contains(QLatin1Char('@')); });
    if (text.contains(QLatin1Char('@')))
        text = words.join(QLatin1Char(' '));
}

// Letters and marks of any script, and the blanks and punctuation that
// stand in names (O'Neil, Jean-Luc, Dr. Smith, Carol & Dan, Smith, John).
bool isPlainName(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::all_of(codePoints.cbegin(), codePoints.cend(), [](uint c) {
        return QChar::isLetter(c) || QChar::isMark(c) || (c < 0x80 && QByteArrayView(" .,'-&").contains(char(c)));
    });
}

bool isBlankOrQuote(QChar c)
{
    return c.isSpace() || c == QLatin1Char('"');
}

QString collapsedBlanks(const QString &name)
{
    static const QRegularExpression Blanks(QStringLiteral("[ \\t\\x{00A0}]{2,}|[\\t\\x{00A0}]"));
    return QString(name).replace(Blanks, QStringLiteral(" "));
}

bool isJoiningWord(const QString &word)
{
    return word == QLatin1String("&") || word.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0 ||
           word.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0;
}

const QString PunctuationStart = QStringLiteral(")]}>;,.?!");

// Punctuation other than a label's colon before the first letter, blanks
// and quotes left out.
bool opensWithPunctuation(const QString &text)
{
    const auto first = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return !isBlankOrQuote(c); });
    return first != text.cend() && PunctuationStart.contains(*first);
}

// What is left around an address that is no one's name: a label
// ("Contact:"), punctuation ("; ok", ") here", "?"), a word that joins names
// at either end ("mary or", "and and"), or an encoded word that could not be
// decoded.
bool readsAsName(const QString &name)
{
    if (name.isEmpty() || opensWithPunctuation(name) || name.startsWith(QLatin1Char(':')) ||
        name.endsWith(QLatin1Char(':')))
        return false;
    if (std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetter(); }))
        return false;
    const QStringList words = name.split(QLatin1Char(' '));
    if (isJoiningWord(words.front()) || isJoiningWord(words.back()))
        return false;
    return !holdsEncodedWord(name);
}

// A guessed name as it may be stored: no markup, entity or address, no
// quotes or blanks around it, one blank between its words. A name holding
// anything but letters and the punctuation of names (binary data read as
// text, "Ann=Marie"), or that reads as no name, is none; the name is then
// empty.
QString cleanGuessedName(QString name)
{
    removePageText(name);
    qsizetype from = 0;
    qsizetype to = name.size();
    while (from < to && isBlankOrQuote(name.at(from)))
        ++from;
    while (to > from && isBlankOrQuote(name.at(to - 1)))
        --to;
    name = name.mid(from, to - from);
    if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')))
        name = name.mid(1, name.size() - 2);
    name = collapsedBlanks(name);
    return isPlainName(name) && readsAsName(name) ? name : QString();
}

} // namespace

QString nameNotFound()
{
    return QStringLiteral("not_found");
}

NameGuess NameGuess::names(const QString &first, const QString &last)
{
    NameGuess g;
    g.first = cleanGuessedName(first);
    g.last = cleanGuessedName(last);
    return g;
}

NameGuess NameGuess::confirm(const QString &first, const QString &last, const QString &reason)
{
    NameGuess g = names(first, last);
    g.doubtful = true;
    g.offerFirst = g.first;
    g.offerLast = g.last;
    g.reason = reason;
    return g;
}

NameGuess NameGuess::unsettled(const QString &offerFirst, const QString &reason)
{
    NameGuess g;
    g.doubtful = true;
    g.offerFirst = offerFirst;
    g.reason = reason;
    return g;
}

QString trimSpaces(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

NameGuess splitNameText(const QString &text, Qt::CaseSensitivity cs)
{
    if (text.isEmpty())
        return NameGuess::none();
    if (text.contains(QLatin1Char('@')))
        return NameGuess::unsettled(text, QStringLiteral("This case is suspicious because of the embedded \"@\". It "
                                                         "may not be a valid name. Confirm it or extract ") +
                                              ManualEnding);
    if (text.size() > MaxNameLength)
        return NameGuess::unsettled(text, QStringLiteral("The name field is greater than ") +
                                              QString::number(MaxNameLength) +
                                              QStringLiteral(" characters.  Extract ") + ManualEnding);
    // A text that opens with punctuation is no name as a whole, and gives
    // no names from its words either ("; ok" is not the last name "ok").
    if (opensWithPunctuation(text))
        return NameGuess::none();
    for (const QString &word : FamilyWords)
        if (text.contains(word, cs))
            return NameGuess::names(text);
    const QString trimmed = trimSpaces(text);
    if (!trimmed.contains(QLatin1Char(' ')))
        return NameGuess::names(trimmed);
    const QStringList words = nameWords(trimmed);
    const CommaPlace comma = commaPlace(trimmed);
    switch (words.size()) {
    case 2:
        return splitTwo(words, comma);
    case 3:
        return splitThree(words, comma, cs);
    case 4:
        return splitFour(words, comma, cs, trimmed);
    default:
        if (comma == CommaPlace::None)
            return unguessable(trimmed);
        return guessedWithSource(words[0], withoutLast(words[1]), trimmed);
    }
}

bool isOnMessageIdLine(const QString &line, qsizetype start)
{
    return QStringView(line).left(start).contains(QLatin1String("Message-Id"), Qt::CaseInsensitive);
}

NameGuess guessNamesNearAddress(const QString &line, qsizetype start, qsizetype end, bool afterAngle,
                                const QString &userName, const NameRuleStyle &style)
{
    if (style.quotedRecords && quotedFieldsBeforeFirstComma(line))
        return commaFieldNames(line);
    if (afterAngle)
        return namesBeforeAngle(line, start, end, style);
    if (hasParenthesisFrom(line, end + 2))
        return parenthesisedName(line, end + 2, style.cs);
    const UserNameGuess fromUser = userNameParts(userName);
    if (fromUser.applies)
        return fromUser.guess;
    if (isMboxSeparator(line))
        return NameGuess::none();
    return restOfLineNames(line.mid(end + 1));
}
