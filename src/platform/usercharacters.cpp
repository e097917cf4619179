#include "platform/usercharacters.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

namespace {

// Below U+0300 no code point joins a character with the one before or after
// it (no accent, joiner, vowel sign or regional indicator), but a CR
// followed by its LF: a unit there ends a character where the next unit is
// below U+0300 too.
constexpr char16_t FirstJoining = 0x300;

bool plainPair(QStringView text, qsizetype at)
{
    const char16_t c = text[at].unicode();
    return c < FirstJoining && c != u'\r' && (at + 1 == text.size() || text[at + 1].unicode() < FirstJoining);
}

char32_t codePointAt(QStringView text, qsizetype at, qsizetype &units)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[at + 1]);
    }
    units = 1;
    return c.unicode();
}

int clusterBreak(char32_t c)
{
    return u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
}

bool isAccent(QChar c)
{
    return c.unicode() >= 0x300 && c.unicode() <= 0x36f;
}

// Where the character that starts at `at` ends when the rules need not be
// walked, else -1. A control or line feed ends one by itself; a code point
// of no special class (a letter, a digit, a pictograph) ends one unless an
// accent, a joiner or a spacing vowel sign follows; a letter of the
// alphabets before U+0900 (Latin, Greek, Cyrillic, ...) takes the
// combining accents after it. Every rule that joins more looks at a code
// point of another class first.
qsizetype quickEnd(QStringView text, qsizetype at)
{
    if (plainPair(text, at))
        return at + 1;
    qsizetype units = 0;
    const char32_t c = codePointAt(text, at, units);
    const int kind = clusterBreak(c);
    qsizetype end = at + units;
    if (kind == U_GCB_CONTROL || kind == U_GCB_LF)
        return end;
    if (kind != U_GCB_OTHER)
        return -1;
    if (c < 0x900)
        while (end < text.size() && isAccent(text[end]))
            ++end;
    if (end == text.size())
        return end;
    const int next = clusterBreak(codePointAt(text, end, units));
    return next == U_GCB_EXTEND || next == U_GCB_ZWJ || next == U_GCB_SPACING_MARK ? -1 : end;
}

} // namespace

UserCharacters::UserCharacters() = default;

UserCharacters::~UserCharacters()
{
    if (m_rules)
        ubrk_close(m_rules);
}

void UserCharacters::reset(QStringView text)
{
    m_text = text;
    m_at = 0;
    m_rulesOnText = false;
}

qsizetype UserCharacters::next()
{
    if (m_at >= m_text.size())
        return -1;
    if (const qsizetype end = quickEnd(m_text, m_at); end >= 0)
        return m_at = end;
    return m_at = nextByRules();
}

// The rules' next boundary after m_at, a boundary itself: the rules walk on
// from where they stopped, or start again there. Without ICU's rules (its
// data missing) a code point stands for a character.
qsizetype UserCharacters::nextByRules()
{
    UErrorCode status = U_ZERO_ERROR;
    if (!m_rules)
        m_rules = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (m_rules && !m_rulesOnText) {
        status = U_ZERO_ERROR;
        ubrk_setText(m_rules, reinterpret_cast<const UChar *>(m_text.utf16()), int32_t(m_text.size()), &status);
        m_rulesOnText = U_SUCCESS(status);
    }
    if (m_rulesOnText) {
        const int32_t end = ubrk_current(m_rules) == m_at ? ubrk_next(m_rules) : ubrk_following(m_rules, int32_t(m_at));
        if (end != UBRK_DONE)
            return end;
    }
    const bool pair = m_text[m_at].isHighSurrogate() && m_at + 1 < m_text.size() && m_text[m_at + 1].isLowSurrogate();
    return m_at + (pair ? 2 : 1);
}

namespace {

// One walker per thread for the functions below, which never nest.
UserCharacters &walker(QStringView text)
{
    thread_local UserCharacters characters;
    characters.reset(text);
    return characters;
}

} // namespace

qsizetype userCharacterCount(QStringView text)
{
    UserCharacters &characters = walker(text);
    qsizetype count = 0;
    while (characters.next() >= 0)
        ++count;
    return count;
}

qsizetype userCharactersLength(QStringView text, qsizetype count, qsizetype room)
{
    // Every character takes a unit at least.
    if (text.size() <= count && text.size() <= room)
        return text.size();
    // Where a character ends depends only on what comes before it and on
    // the code point after it, so the text up to that code point past the
    // room (two units, where it is a pair) has every end within the room
    // that the whole text has.
    UserCharacters &characters = walker(text.size() - 2 > room ? text.first(room + 2) : text);
    qsizetype end = 0;
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype next = characters.next();
        if (next < 0 || next > room)
            break;
        end = next;
    }
    return end;
}

QString userCharactersLeft(const QString &text, qsizetype count)
{
    return text.left(userCharactersLength(text, count));
}
