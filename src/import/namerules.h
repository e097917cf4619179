#pragma once

#include <QString>
#include <QStringList>

// The rules by which a personal name is guessed from the text around an
// e-mail address. Two callers use them: the address finder of the mailbox
// processing (exact comparisons, never asks) and the file scanner (letter
// case ignored, may ask the user about a doubtful case). What differs is
// passed in; the rules themselves are written once, here. Positions are
// 0-based.

// The first name that stands for "no name found".
QString nameNotFound();

// A guessed name is at most this long; a longer text is not split.
inline constexpr int MaxNameLength = 40;

// The outcome of a rule: the names in effect and, for a doubtful case, what
// to put to the user. A doubtful case either keeps its guess (the user may
// confirm or correct it) or leaves the names not found (the user may type
// them from the offered text).
struct NameGuess
{
    QString first = nameNotFound();
    QString last;
    bool doubtful = false;
    QString offerFirst; // what the question shows
    QString offerLast;
    QString reason;
    bool showSource = false; // the name text is shown as the source
    QString source;

    bool found() const { return first != nameNotFound(); }

    static NameGuess none() { return {}; }
    static NameGuess names(const QString &first, const QString &last = {});
    // Names found but worth confirming.
    static NameGuess confirm(const QString &first, const QString &last, const QString &reason);
    // No names; the user may take them from the offered text.
    static NameGuess unsettled(const QString &offerFirst, const QString &reason);
};

// Spaces (only spaces) removed at both ends.
QString trimSpaces(const QString &text);

// A name text (a display name, the words of a header, a parenthesised name)
// split into first and last name by its words, its first comma and the
// suffixes Jr., Sr., II and III.
NameGuess splitNameText(const QString &text, Qt::CaseSensitivity cs);

// A user name of two parts joined by "_" or "." ("john.smith") gives John
// and Smith: "_" when it occurs from the second character on, else ".".
// Nothing (applies false) when neither does.
struct UserNameGuess
{
    bool applies = false;
    QChar separator;
    NameGuess guess;
};
UserNameGuess userNameParts(const QString &userName);

// True when the text's first comma stands after its first character and the
// text's first double quote and the next one both come before that comma.
bool quotedFieldsBeforeFirstComma(const QString &text);
// Names of a comma-separated record (`"Smith","John",js@x.com` or
// `js@x.com,John,Smith`): the fields around the first two commas, one pair
// of enclosing double quotes removed.
NameGuess commaFieldNames(const QString &line);

// The rest of a line after an address: the first name, unless a comma among
// its first four characters introduces "first, last".
NameGuess restOfLineNames(const QString &rest);

// The first "(" at or after `from` and the text up to the next ")".
struct Parenthesis
{
    bool present = false;
    bool closed = false;
    QString inside;    // when closed
    QString toLineEnd; // from the "(" to the end, when not closed
};
Parenthesis findParenthesis(const QString &text, qsizetype from);

// A display name between double quotes before an address starting at
// `start`. Escaped quotes (\") inside it must come in pairs; a broken pair
// is reported in a message box and gives no name.
struct QuotedName
{
    enum Kind {
        NoQuote,  // no usable quote before the address
        OpenOnly, // one quote and no other: the text after it is the line
        Text,     // `text` is the name text
        Broken,   // escaped quotes unmatched: no name
    } kind = NoQuote;
    qsizetype quote = -1; // OpenOnly: where the quote stands
    QString text;
};
QuotedName quotedDisplayName(const QString &text, qsizetype start);

// The words before an address in angle brackets (start: the address's first
// character, after the "<"): from after the first ":" of a header whose word
// ends in one of `headerEndings`, else from the start of the text; a leading
// TAB dropped, spaces trimmed.
QString wordsBeforeAngle(const QString &text, qsizetype start, const QStringList &headerEndings,
                         Qt::CaseSensitivity cs);
