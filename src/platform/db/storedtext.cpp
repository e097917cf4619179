#include "platform/db/storedtext.h"

#include <QStringDecoder>

QChar *readStoredText(QByteArrayView utf8, QChar *out)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.appendToBuffer(out, utf8);
}

QString storedText(QByteArrayView utf8)
{
    QString text(utf8.size(), Qt::Uninitialized);
    text.truncate(readStoredText(utf8, text.data()) - text.constData());
    return text;
}
