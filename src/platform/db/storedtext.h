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

// SQLite's bytes of a text as a view (a null pointer is the empty text).
inline QByteArrayView storedBytes(const unsigned char *text, int length)
{
    return QByteArrayView(reinterpret_cast<const char *>(text), text ? length : 0);
}
