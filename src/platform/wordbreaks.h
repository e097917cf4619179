#pragma once

#include <QList>
#include <QStringView>

// Whether `c` belongs to a script written without blanks between its words
// (Chinese, Japanese, Thai, Lao, Khmer, Burmese): there, only ICU's
// dictionaries tell where a word ends.
bool isOfScriptWithoutBlanks(char32_t c);

// Where ICU's word rules break `text`: one flag per place between code
// points, from the text's start (0) to its end (the number of code points),
// both of which are breaks. Linear in the text.
QList<bool> wordBreaks(QStringView text);
