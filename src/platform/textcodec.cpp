#include "platform/textcodec.h"

#include <QStringDecoder>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; undefined bytes map
// to the C1 control of the same value, as Windows' own conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// CR, LF and CR LF in the characters of a text or of bytes.
template <typename Text> struct LineEnd;
template <> struct LineEnd<QString>
{
    static constexpr QLatin1Char cr{'\r'};
    static constexpr QLatin1Char lf{'\n'};
    static constexpr QLatin1String crLf{"\r\n"};
};
template <> struct LineEnd<QByteArray>
{
    static constexpr char cr = '\r';
    static constexpr char lf = '\n';
    static constexpr const char *crLf = "\r\n";
};

// True when every CR and LF stands in a CR LF pair. Qt's search for one
// character is vectorised, far quicker than a loop over every character.
template <typename Text> bool allLineEndsCrLf(const Text &text)
{
    using End = LineEnd<Text>;
    for (qsizetype cr = text.indexOf(End::cr); cr >= 0; cr = text.indexOf(End::cr, cr + 1)) {
        if (cr + 1 >= text.size() || text.at(cr + 1) != End::lf)
            return false;
    }
    for (qsizetype lf = text.indexOf(End::lf); lf >= 0; lf = text.indexOf(End::lf, lf + 1)) {
        if (lf == 0 || text.at(lf - 1) != End::cr)
            return false;
    }
    return true;
}

template <typename Text> Text withCrLfLineEnds(const Text &text)
{
    using End = LineEnd<Text>;
    // Most texts already end every line with CR LF and come back untouched;
    // otherwise the runs between the lone CRs and LFs are copied whole.
    if (allLineEndsCrLf(text))
        return text;
    const auto *data = text.constData();
    const qsizetype size = text.size();
    Text out;
    qsizetype copied = 0; // text before this is in out
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = data[i];
        if (c != End::cr && c != End::lf)
            continue;
        if (c == End::cr && i + 1 < size && data[i + 1] == End::lf) {
            ++i;
            continue;
        }
        if (out.isNull())
            out.reserve(size + size / 32);
        out.append(data + copied, i - copied);
        out.append(End::crLf);
        copied = i + 1;
    }
    if (out.isNull())
        return text;
    out.append(data + copied, size - copied);
    return out;
}

} // namespace

QString decodeWindows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

QString decodeUtf8OrWindows1252(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? decodeWindows1252(bytes) : text;
}

QString decodeExternalText(const QByteArray &bytes)
{
    // What spreadsheets save as "Unicode text" is UTF-16 behind its mark.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    if (marked && *marked != QStringConverter::Utf8)
        return QStringDecoder(*marked, QStringDecoder::Flag::Stateless).decode(bytes);
    QString text = decodeUtf8OrWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString normalizeCrLf(const QString &text)
{
    return withCrLfLineEnds(text);
}

QByteArray normalizeCrLfBytes(const QByteArray &bytes)
{
    return withCrLfLineEnds(bytes);
}
