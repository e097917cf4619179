#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>

// Text read back from SQLite's UTF-8 exactly as it was written, every
// character: a leading U+FEFF is a character of the value, not a file's
// byte-order mark (QString::fromUtf8 would drop it). A malformed sequence
// reads as U+FFFD. The data layer reads every stored text through here.
QString storedText(QByteArrayView utf8);

// The same into `out`, which has room for utf8.size() units (UTF-8 never
// takes fewer bytes than UTF-16 units); the end of what was written.
QChar *readStoredText(QByteArrayView utf8, QChar *out);

// Half of a UTF-16 pair without its other half (a source cut inside a
// character) is no text: it is stored as U+FFFD, as a malformed sequence
// reads back, never as the '?' Qt's encoder would write. Whether any was
// replaced.
bool replaceLoneSurrogates(QString &text);

// A text's UTF-8 as it is stored.
QByteArray storableUtf8(const QString &text);

// SQLite's bytes of a text as a view (a null pointer is the empty text).
inline QByteArrayView storedBytes(const unsigned char *text, int length)
{
    return QByteArrayView(reinterpret_cast<const char *>(text), text ? length : 0);
}
