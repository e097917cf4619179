#include "platform/textcodec.h"

#include <QStringDecoder>

#include <cstring>
#include <utility>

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

void appendWindows1252(QByteArrayView bytes, QString &text)
{
    text.reserve(text.size() + bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
}

// Past the ASCII bytes from p on, eight at a time while they last.
const uchar *skipAscii(const uchar *p, const uchar *end)
{
    constexpr quint64 HighBits = 0x8080808080808080ULL;
    for (quint64 word; end - p >= 8; p += 8) {
        std::memcpy(&word, p, 8);
        if (word & HighBits)
            break;
    }
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

const uchar *bytesOf(QByteArrayView bytes)
{
    return reinterpret_cast<const uchar *>(bytes.data());
}

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

} // namespace

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text;
    appendWindows1252(bytes, text);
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

int utf8CharacterLength(const uchar *at, const uchar *end)
{
    const uchar first = *at;
    if (first < 0x80)
        return 1;
    // The second byte's range rules out overlong forms, surrogates and
    // characters beyond U+10FFFF; later bytes are 0x80..0xBF.
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (first < 0xC2) {
        return 0;
    } else if (first < 0xE0) {
        length = 2;
    } else if (first < 0xF0) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : low;
        high = first == 0xED ? 0x9F : high;
    } else if (first < 0xF5) {
        length = 4;
        low = first == 0xF0 ? 0x90 : low;
        high = first == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (at + i >= end)
            return -1;
        const uchar next = at[i];
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

void ExternalTextEncoding::look(QByteArrayView piece)
{
    // The first four bytes tell a byte-order mark, whatever the pieces.
    if (!m_begun) {
        m_head += piece;
        if (m_head.size() >= 4)
            begin();
        return;
    }
    lookAtPiece(piece);
}

void ExternalTextEncoding::begin()
{
    m_begun = true;
    m_marked = QStringConverter::encodingForData(m_head);
    if (m_marked && *m_marked != QStringConverter::Utf8)
        m_markedDecoder.emplace(*m_marked);
    const QByteArray head = std::exchange(m_head, {});
    lookAtPiece(head);
}

void ExternalTextEncoding::lookAtPiece(QByteArrayView piece)
{
    if (m_markedDecoder) {
        m_nul = m_nul || QString(m_markedDecoder->decode(piece)).contains(QChar(0));
        return;
    }
    m_nul = m_nul || std::memchr(piece.data(), 0, size_t(piece.size()));
    if (m_pending.isEmpty()) {
        lookAtUtf8(piece);
        return;
    }
    const QByteArray joined = m_pending + piece;
    m_pending.clear();
    lookAtUtf8(joined);
}

void ExternalTextEncoding::lookAtUtf8(QByteArrayView bytes)
{
    const uchar *p = bytesOf(bytes);
    const uchar *const end = p + bytes.size();
    while (p < end) {
        const uchar *const ascii = skipAscii(p, end);
        m_inInvalidRun = m_inInvalidRun && ascii == p;
        p = ascii;
        if (p == end)
            break;
        const int length = utf8CharacterLength(p, end);
        if (length < 0) {
            m_pending = QByteArray(reinterpret_cast<const char *>(p), end - p);
            return;
        }
        if (length == 0) {
            m_invalidRuns += m_inInvalidRun ? 0 : 1;
            m_inInvalidRun = true;
            ++p;
        } else {
            ++m_multiByte;
            m_inInvalidRun = false;
            p += length;
        }
    }
}

bool ExternalTextEncoding::holdsNul()
{
    if (!m_begun) // a text of fewer than four bytes
        begin();
    return m_nul;
}

std::optional<QStringConverter::Encoding> ExternalTextEncoding::encoding()
{
    if (!m_begun)
        begin();
    if (m_marked)
        return m_marked;
    // A character the text ends before its end is bytes that are not UTF-8.
    const qint64 invalidRuns = m_invalidRuns + (m_pending.isEmpty() || m_inInvalidRun ? 0 : 1);
    if (invalidRuns <= m_multiByte)
        return QStringConverter::Utf8;
    return std::nullopt;
}

ExternalTextDecoder::ExternalTextDecoder(std::optional<QStringConverter::Encoding> encoding)
    : m_encoding(encoding)
{
    // Qt's decoder leaves out the byte-order mark it begins with.
    if (encoding && *encoding != QStringConverter::Utf8)
        m_decoder.emplace(*encoding);
}

void ExternalTextDecoder::decode(QByteArrayView piece, bool last, QString &text, QList<qsizetype> &replaced)
{
    if (!m_encoding) {
        appendWindows1252(piece, text);
        return;
    }
    if (m_decoder) {
        text += m_decoder->decode(piece);
        return;
    }
    QByteArray joined;
    QByteArrayView bytes = piece;
    if (!m_pending.isEmpty()) {
        joined = m_pending + piece;
        m_pending.clear();
        bytes = joined;
    }
    if (!m_begun) {
        // The start of a mark waits for the rest of it.
        if (!last && bytes.size() < 3 && QByteArrayView(Utf8Mark).startsWith(bytes)) {
            m_pending = bytes.toByteArray();
            return;
        }
        m_begun = true;
        if (bytes.startsWith(Utf8Mark))
            bytes = bytes.sliced(3);
    }
    // A character the next piece ends waits for it.
    qsizetype cut = bytes.size();
    if (!last) {
        for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
            const uchar c = bytesOf(bytes)[bytes.size() - back];
            if (c < 0x80 || c >= 0xC0) {
                if (utf8CharacterLength(bytesOf(bytes) + bytes.size() - back, bytesOf(bytes) + bytes.size()) < 0)
                    cut = bytes.size() - back;
                break;
            }
        }
        m_pending = bytes.sliced(cut).toByteArray();
    }
    decodeUtf8(bytes.first(cut), text, replaced);
}

void ExternalTextDecoder::decodeUtf8(QByteArrayView bytes, QString &text, QList<qsizetype> &replaced)
{
    // Most pieces are whole UTF-8: Qt's decoder reads them in one go.
    const qsizetype start = text.size();
    text.resize(start + bytes.size()); // UTF-8 never takes fewer bytes than UTF-16 units
    QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar *end = whole.appendToBuffer(text.data() + start, bytes);
    if (!whole.hasError()) {
        text.resize(end - text.constData());
        return;
    }
    // Else the runs of UTF-8 are read whole and each other byte is replaced.
    text.resize(start);
    const uchar *const first = bytesOf(bytes);
    const uchar *const stop = first + bytes.size();
    const uchar *run = first;
    for (const uchar *p = first; p < stop;) {
        p = skipAscii(p, stop);
        if (p == stop)
            break;
        const int length = utf8CharacterLength(p, stop);
        if (length > 0) {
            p += length;
            continue;
        }
        text += QString::fromUtf8(reinterpret_cast<const char *>(run), p - run);
        replaced << text.size();
        text += QChar(QChar::ReplacementCharacter);
        run = ++p;
    }
    text += QString::fromUtf8(reinterpret_cast<const char *>(run), stop - run);
}
