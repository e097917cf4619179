#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// ICU's own reading of characters, to hold the program's against, and texts
// where splitters are known to disagree.

// Where ICU's character break iterator ends each character of `text`.
QList<qsizetype> icuCharacterEnds(QStringView text);

// `count` texts of `length` code points each, drawn from a fixed seed:
// Thai, Devanagari, Tamil, Khmer, Myanmar, Sinhala and Gurmukhi letters
// with their vowel signs and viramas, emoji with skin tones, joiners,
// variation selectors and flags, Hangul jamo, Latin with combining accents,
// blanks and CR LF.
QStringList mixedScriptTexts(int count, int length, quint32 seed);
