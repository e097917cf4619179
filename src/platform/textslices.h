#pragma once

#include <QString>

// A part of `text` as a string that shares its characters: millions of
// short strings cut from one text (the names on one line of a wide file)
// cost no allocation each, and the text's block lives as long as one of them
// does. The part must be followed in `text` by a 0, as every string's
// characters are. A part that is changed is copied first, as any shared
// string is; an empty part is the null string.
QString sharedSlice(const QString &text, qsizetype from, qsizetype size);
