/*
 * Gives tests ICU's own character boundaries to compare against, and builds reproducible random
 * texts from a table of code-point ranges. icuCharacterEnds runs ICU's character break iterator
 * over the text's UTF-16 units. mixedScriptTexts draws each code point in two steps, first a range
 * of Pool and then a point inside it, from a generator seeded by the caller, so one seed always
 * gives the same texts.
 */
#include "icucharacters.h"

#include <QRandomGenerator>

#include <unicode/ubrk.h>

QList<qsizetype> icuCharacterEnds(QStringView text)
{
    QList<qsizetype> ends;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator *breaks =
        ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
    // An iterator that cannot be opened gives an empty list rather than an error.
    if (U_FAILURE(status))
        return ends;
    // Offsets count UTF-16 code units because the iterator runs over utf16(); the start 0 is never
    // added, so each entry is where a character ends.
    for (int32_t end = ubrk_next(breaks); end != UBRK_DONE; end = ubrk_next(breaks))
        ends << end;
    ubrk_close(breaks);
    return ends;
}

namespace {

struct Range
{
    char32_t first;
    char32_t last;
};

// Letters, signs that join them, and what joins emoji.
const Range Pool[] = {
    {0x0E01, 0x0E2E},   {0x0E30, 0x0E3A},   {0x0E40, 0x0E4E},                       // Thai
    {0x0915, 0x0939},   {0x093E, 0x094D},   {0x093C, 0x093C},                       // Devanagari
    {0x0B95, 0x0BB9},   {0x0BBE, 0x0BCD},                                           // Tamil
    {0x1780, 0x17A2},   {0x17B6, 0x17D2},                                           // Khmer
    {0x1000, 0x102A},   {0x102B, 0x103E},                                           // Myanmar
    {0x0D9A, 0x0DC6},   {0x0DCA, 0x0DDF},                                           // Sinhala
    {0x0A15, 0x0A39},   {0x0A3E, 0x0A4D},                                           // Gurmukhi
    {0x1F600, 0x1F64F}, {0x1F44D, 0x1F44D}, {0x1F3FB, 0x1F3FF},                     // emoji, skin tones
    {0x200D, 0x200D},   {0xFE0F, 0xFE0F},   {0x2764, 0x2764},   {0x1F1E6, 0x1F1FF}, // ZWJ, VS16, heart, flags
    {0x1100, 0x1112},   {0x1161, 0x1175},   {0x11A8, 0x11C2},                       // Hangul jamo
    {0x0061, 0x007A},   {0x0300, 0x0314},   {0x0020, 0x0020},   {0x000D, 0x000D},   {0x000A, 0x000A},
};

} // namespace

QStringList mixedScriptTexts(int count, int length, quint32 seed)
{
    QRandomGenerator random(seed);
    QStringList texts;
    for (int t = 0; t < count; ++t) {
        QString text;
        for (int i = 0; i < length; ++i) {
            // Every range is equally likely whatever its size, so a one-point range turns up as
            // often as a whole block of letters.
            const Range &range = Pool[random.bounded(int(std::size(Pool)))];
            // bounded(n) yields 0 to n-1, so a range whose first and last are equal always gives
            // its first point.
            const char32_t c = range.first + char32_t(random.bounded(int(range.last - range.first + 1)));
            // length counts code points: a point outside the BMP adds two UTF-16 units, so a
            // text's size() can exceed length.
            text += QString::fromUcs4(&c, 1);
        }
        texts << text;
    }
    return texts;
}
