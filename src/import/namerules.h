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
    // Every guessed name is cleaned here: markup, entities and addresses
    // taken out, quotes and blanks around it trimmed (empty when nothing
    // that reads as a name is left).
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

// What differs between the callers of the rules.
struct NameRuleStyle
{
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    // Header words, by their last two letters, after whose ":" a display
    // name before an address in angle brackets starts.
    QStringList headerEndings;
    // A line whose first fields are quoted ("John","Smith",js@x.com) is read
    // as a comma-separated record.
    bool quotedRecords = false;
    // A line that begins with an address in angle brackets is read as a
    // comma-separated record too.
    bool recordWhenAngleFirst = false;
};

// Whether the address at `start` stands on a Message-Id line, whose address
// is no one's: the text before it names the field, in any letter case.
bool isOnMessageIdLine(const QString &line, qsizetype start);

// The names of the address from `start` to `end` (0-based, inclusive) in a
// line: a comma-separated record, a parenthesised name after the address, a
// quoted display name or the words before an address in angle brackets, the
// user name (`userName`, the part before "@") or the rest of the line.
// Unbalanced escaped quotes in a display name are reported in a message box.
NameGuess guessNamesNearAddress(const QString &line, qsizetype start, qsizetype end, bool afterAngle,
                                const QString &userName, const NameRuleStyle &style);
