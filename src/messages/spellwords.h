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
// and its HTML form) are never words. In HTML the markup is skipped too:
// tags with their attributes, entities, comments, and the insides of style
// and script blocks. A run holding a digit is not a word.
QVector<WordSpan> readableWords(const QString &text, bool html);
