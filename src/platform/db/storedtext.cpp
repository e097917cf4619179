#include "platform/db/storedtext.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace {

constexpr QByteArrayView ByteOrderMark("\xEF\xBB\xBF");

QChar *decode(QByteArrayView utf8, QChar *out)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.appendToBuffer(out, utf8);
}

} // namespace

QChar *readStoredText(QByteArrayView utf8, QChar *out)
{
    // Most stored text is ASCII, which is widened here without setting up a
    // decoder for it.
    qsizetype ascii = 0;
    for (; ascii < utf8.size() && uchar(utf8[ascii]) < 0x80; ++ascii)
        out[ascii] = QLatin1Char(utf8[ascii]);
    return ascii == utf8.size() ? out + ascii : decode(utf8.sliced(ascii), out + ascii);
}

QString storedText(QByteArrayView utf8)
{
    // QString::fromUtf8 is the quicker, and drops a U+FEFF only at the start.
    if (!utf8.startsWith(ByteOrderMark))
        return QString::fromUtf8(utf8);
    QString text(utf8.size(), Qt::Uninitialized);
    text.truncate(decode(utf8, text.data()) - text.constData());
    return text;
}

bool replaceLoneSurrogates(QString &text)
{
    // Nearly every text holds no surrogate at all: a tight scan of the
    // units finds the first, where there is one.
    const QChar *units = text.constData();
    const qsizetype first = std::find_if(units, units + text.size(), [](QChar c) { return c.isSurrogate(); }) - units;
    bool replaced = false;
    const qsizetype n = text.size();
    for (qsizetype i = first; i < n; ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        text[i] = QChar::ReplacementCharacter;
        replaced = true;
    }
    return replaced;
}

QByteArray storableUtf8(const QString &text)
{
    // Qt's encoder writes '?' for half a pair alone, so UTF-8 without a '?'
    // came from a text without one, as nearly all does.
    QByteArray utf8 = text.toUtf8();
    if (!std::memchr(utf8.constData(), '?', size_t(utf8.size())))
        return utf8;
    QString whole = text;
    return replaceLoneSurrogates(whole) ? whole.toUtf8() : utf8;
}
