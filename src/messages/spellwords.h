#pragma once

#include <QString>
#include <QVector>

// One word of a text: where it starts and how long it is.
struct WordSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// The words a recipient reads in a text, in order. Merge fields ("<<Name>>"
// and its HTML form), web addresses and mail addresses are never words. In HTML the markup is skipped too:
// tags with their attributes, entities, comments, and the insides of style
// and script blocks. A run holding a digit is not a word.
QVector<WordSpan> readableWords(const QString &text, bool html);

// The line of a text a word at position at stands in, as the reader sees
// it: in plain text the line between line breaks; in HTML the readable text
// between the tags that break lines (paragraphs, line breaks, cells, ...),
// without its markup and with its entities read, blanks run together.
QString readableLine(const QString &text, qsizetype at, bool html);
