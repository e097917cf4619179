#include "platform/textcodec.h"

#include <QStringDecoder>

#include <algorithm>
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

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

qsizetype firstLineBreak(QByteArrayView bytes)
{
    const qsizetype lf = bytes.indexOf('\n');
    const qsizetype cr = bytes.indexOf('\r');
    return lf < 0 ? cr : cr < 0 ? lf : std::min(lf, cr);
}

// How many bytes from the start are UTF-8: all of them, or up to the first
// byte that begins no character (a character cut off by the end included).
qsizetype utf8Prefix(QByteArrayView bytes)
{
    const uchar *const first = bytesOf(bytes);
    const uchar *const end = first + bytes.size();
    for (const uchar *p = skipAscii(first, end); p < end; p = skipAscii(p, end)) {
        const int length = utf8CharacterLength(p, end);
        if (length <= 0)
            return p - first;
        p += length;
    }
    return bytes.size();
}

// Bytes known to be UTF-8. A U+FEFF is a character like any other here: the
// mark of a file is left out where the file begins, and nowhere else.
void appendUtf8(QByteArrayView bytes, QString &text)
{
    if (bytes.isEmpty())
        return;
    const qsizetype start = text.size();
    text.resize(start + bytes.size()); // UTF-8 never takes fewer bytes than UTF-16 units
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar *end = utf8.appendToBuffer(text.data() + start, bytes);
    text.resize(end - text.constData());
}

// The rule for text from outside, over bytes whose last line is whole: a
// line that is UTF-8 is UTF-8, any other is Windows-1252. Runs of UTF-8
// lines are decoded in one go; only a line with a byte that is not UTF-8 is
// looked for its ends.
void appendLines(QByteArrayView bytes, QString &text, QList<qsizetype> *windows1252Lines)
{
    while (!bytes.isEmpty()) {
        const qsizetype bad = utf8Prefix(bytes);
        if (bad == bytes.size()) {
            appendUtf8(bytes, text);
            return;
        }
        qsizetype lineStart = bad;
        while (lineStart > 0 && !isLineEnd(bytes[lineStart - 1]))
            --lineStart;
        qsizetype lineEnd = bad;
        while (lineEnd < bytes.size() && !isLineEnd(bytes[lineEnd]))
            ++lineEnd;
        appendUtf8(bytes.first(lineStart), text);
        if (windows1252Lines)
            windows1252Lines->append(text.size());
        appendWindows1252(bytes.sliced(lineStart, lineEnd - lineStart), text);
        bytes = bytes.sliced(lineEnd);
    }
}

} // namespace

namespace {

struct CodePageName
{
    int codePage;
    const char *converter; // the name ICU knows it by
    bool multiByte = false;
};

constexpr CodePageName CodePageNames[] = {
    {437, "IBM437"},
    {737, "IBM737"},
    {850, "IBM850"},
    {852, "IBM852"},
    {857, "IBM857"},
    {860, "IBM860"},
    {861, "IBM861"},
    {863, "IBM863"},
    {865, "IBM865"},
    {866, "IBM866"},
    {874, "windows-874"},
    {932, "windows-31j", true},
    {936, "windows-936", true},
    {949, "windows-949", true},
    {950, "windows-950", true},
    {1250, "windows-1250"},
    {1251, "windows-1251"},
    {1253, "windows-1253"},
    {1254, "windows-1254"},
    {1255, "windows-1255"},
    {1256, "windows-1256"},
    {1257, "windows-1257"},
    {10000, "macintosh"},
    {10006, "x-mac-greek"},
    {10007, "x-mac-cyrillic"},
    {10029, "x-mac-centraleurroman"},
};

// Where ICU's IBM tables read a DOS byte otherwise than the DOS code pages
// of Windows do: the micro sign as Greek mu, and a byte of 852 not at all.
struct DosReading
{
    int codePage;
    uchar byte;
    char16_t character;
};

constexpr DosReading DosReadings[] = {
    {437, 0xE6, 0x00B5}, {860, 0xE6, 0x00B5}, {861, 0xE6, 0x00B5},
    {863, 0xE6, 0x00B5}, {865, 0xE6, 0x00B5}, {852, 0xAA, 0x00AC},
};

// The characters of bytes 0x80 to 0xFF of a single-byte page, each byte
// read alone; the low half of every such page is ASCII (ICU's IBM tables
// swap three of its controls, which the DOS pages do not).
std::array<char16_t, 128> highHalf(int codePage, QStringDecoder &decoder)
{
    std::array<char16_t, 128> high{};
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char byte = char(b);
        const QString text = decoder.decode(QByteArrayView(&byte, 1));
        high[b - 0x80] = text.size() == 1 ? text.at(0).unicode() : char16_t(QChar::ReplacementCharacter);
    }
    for (const DosReading &reading : DosReadings)
        if (reading.codePage == codePage)
            high[reading.byte - 0x80] = reading.character;
    return high;
}

// Windows-1252 is read by the one table every other source's text uses.
std::array<char16_t, 128> windows1252HighHalf()
{
    std::array<char16_t, 128> high{};
    for (int b = 0x80; b <= 0xFF; ++b)
        high[b - 0x80] = b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b);
    return high;
}

} // namespace

std::optional<CodePageDecoder> CodePageDecoder::forCodePage(int codePage)
{
    if (codePage == 1252) {
        CodePageDecoder pageDecoder;
        pageDecoder.m_high = std::make_shared<const std::array<char16_t, 128>>(windows1252HighHalf());
        return pageDecoder;
    }
    const auto *name = std::find_if(std::begin(CodePageNames), std::end(CodePageNames),
                                    [codePage](const CodePageName &n) { return n.codePage == codePage; });
    if (name == std::end(CodePageNames))
        return std::nullopt;
    auto decoder = std::make_shared<QStringDecoder>(name->converter, QStringDecoder::Flag::Stateless);
    if (!decoder->isValid())
        return std::nullopt;
    CodePageDecoder pageDecoder;
    if (name->multiByte)
        pageDecoder.m_multiByte = decoder;
    else
        pageDecoder.m_high = std::make_shared<const std::array<char16_t, 128>>(highHalf(codePage, *decoder));
    return pageDecoder;
}

QString CodePageDecoder::operator()(QByteArrayView bytes) const
{
    if (m_multiByte)
        return m_multiByte->decode(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<uchar>(c);
        *out++ = QChar(b < 0x80 ? char16_t(b) : (*m_high)[b - 0x80]);
    }
    return text;
}

QString decodeUtf8OrWindows1252(QByteArrayView bytes)
{
    QString text;
    appendLines(bytes, text, nullptr);
    return text;
}

QString decodeExternalText(QByteArrayView bytes)
{
    QString text;
    QList<qsizetype> windows1252Lines;
    ExternalTextDecoder().decode(bytes, true, text, windows1252Lines);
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

qint64 ExternalTextDecoder::decode(QByteArrayView piece, bool last, QString &text, QList<qsizetype> &windows1252Lines)
{
    m_end += piece.size();
    QByteArray head;
    if (!m_begun) {
        // The first four bytes tell a byte-order mark, whatever the pieces.
        m_head += piece;
        if (m_head.size() < 4 && !last)
            return m_end;
        m_begun = true;
        head = std::exchange(m_head, {});
        piece = head;
        const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(piece);
        if (marked && *marked != QStringConverter::Utf8)
            m_marked.emplace(*marked); // Qt's decoder leaves out the mark
        else if (piece.startsWith(Utf8Mark))
            piece = piece.sliced(3);
    }
    if (m_marked)
        text += m_marked->decode(piece);
    else
        decodeLines(piece, last, text, windows1252Lines);
    return m_end;
}

void ExternalTextDecoder::decodeLines(QByteArrayView piece, bool last, QString &text,
                                      QList<qsizetype> &windows1252Lines)
{
    // A piece always ends where the file has been read to.
    if (m_long == LongLine::ReadAgain) {
        piece = piece.sliced(decodeLongLine(piece, m_end - piece.size(), text, windows1252Lines));
        if (m_long == LongLine::ReadAgain)
            return;
    }
    if (m_long == LongLine::LookedThrough) {
        const qsizetype lineBreak = firstLineBreak(piece);
        checkLongLine(lineBreak < 0 ? piece : piece.first(lineBreak));
        if (lineBreak < 0 && !last)
            return;
        m_longEnd = m_end - piece.size() + (lineBreak < 0 ? piece.size() : lineBreak);
        m_longUtf8 = m_longUtf8 && m_cut.isEmpty();
        m_cut.clear();
        m_long = LongLine::ReadAgain;
        m_longBegun = false;
        m_end = m_longStart;
        return;
    }
    // The lines that end in this piece; the rest waits for the next one.
    const qsizetype whole = last ? piece.size() : std::max(piece.lastIndexOf('\n'), piece.lastIndexOf('\r')) + 1;
    if (whole == 0 && !last) {
        if (m_pending.size() + piece.size() <= m_heldLine) {
            m_pending += piece;
            return;
        }
        beginLongLine(m_end - piece.size() - m_pending.size());
        decodeLines(piece, last, text, windows1252Lines);
        return;
    }
    QByteArray joined;
    QByteArrayView lines = piece.first(whole);
    if (!m_pending.isEmpty()) {
        joined = m_pending + lines;
        lines = joined;
    }
    m_pending = piece.sliced(whole).toByteArray();
    appendLines(lines, text, &windows1252Lines);
}

void ExternalTextDecoder::beginLongLine(qint64 start)
{
    m_long = LongLine::LookedThrough;
    m_longStart = start;
    m_longUtf8 = true;
    m_cut.clear();
    checkLongLine(m_pending);
    m_pending = QByteArray();
}

// Whether the long line is UTF-8 so far, a character cut by the end of one
// piece going on in the next.
void ExternalTextDecoder::checkLongLine(QByteArrayView bytes)
{
    if (!m_longUtf8 || bytes.isEmpty())
        return;
    QByteArray joined;
    if (!m_cut.isEmpty()) {
        joined = m_cut + bytes;
        bytes = joined;
    }
    const qsizetype valid = utf8Prefix(bytes);
    const uchar *const end = bytesOf(bytes) + bytes.size();
    m_cut = valid < bytes.size() && utf8CharacterLength(bytesOf(bytes) + valid, end) < 0
                ? bytes.sliced(valid).toByteArray()
                : QByteArray();
    m_longUtf8 = valid == bytes.size() || !m_cut.isEmpty();
}

qsizetype ExternalTextDecoder::decodeLongLine(QByteArrayView piece, qint64 start, QString &text,
                                              QList<qsizetype> &windows1252Lines)
{
    if (!m_longBegun) {
        m_longBegun = true;
        if (m_longUtf8)
            m_longDecoder.emplace(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        else
            windows1252Lines.append(text.size());
    }
    const qsizetype used = qsizetype(std::min<qint64>(piece.size(), m_longEnd - start));
    if (m_longUtf8)
        text += m_longDecoder->decode(piece.first(used));
    else
        appendWindows1252(piece.first(used), text);
    if (start + used == m_longEnd) {
        m_long = LongLine::None;
        m_longDecoder.reset();
    }
    return used;
}
