#pragma once

#include <QString>

// Breaks lines of at most width characters: at the last line break of a
// piece, else after its last blank, else hard after width characters. The
// result always ends with a line break. A width below 1 leaves the text as is.
QString WordWrap(const QString &text, int width);

// Wraps the plain-text part of a message: the whole text when plain is true,
// else the content after "Content-Type: text/plain" and its blank line, up to
// the line break before the next alternative or mixed delimiter (or before
// the text's final line break). The send type is not used.
void WrapTextPart(QString &text, int sendType, int width, bool plain);
