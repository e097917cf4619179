#include "platform/usercharacters.h"

#include <unicode/ubrk.h>

namespace {

// Below U+0300 no code point joins a character with the one before or after
// it (no accent, joiner, vowel sign or regional indicator), but a CR
// followed by its LF: a unit there ends a character where the next unit is
// below U+0300 too, without asking the rules.
constexpr char16_t FirstJoining = 0x300;

bool endsHere(QStringView text, qsizetype at)
{
    const char16_t c = text[at].unicode();
    return c < FirstJoining && c != u'\r' && (at + 1 == text.size() || text[at + 1].unicode() < FirstJoining);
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
    if (endsHere(m_text, m_at))
        return ++m_at;
    return m_at = nextByRules();
}

// The rules' next boundary after m_at, a boundary itself. Without ICU's
// rules (its data missing) a code point stands for a character.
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
        const int32_t end = ubrk_following(m_rules, int32_t(m_at));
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

qsizetype userCharactersLength(QStringView text, qsizetype count)
{
    // Every character takes a unit at least.
    if (text.size() <= count)
        return text.size();
    UserCharacters &characters = walker(text);
    qsizetype end = 0;
    for (qsizetype n = 0; n < count; ++n)
        end = characters.next();
    return end;
}

QString userCharactersLeft(const QString &text, qsizetype count)
{
    return text.left(userCharactersLength(text, count));
}
