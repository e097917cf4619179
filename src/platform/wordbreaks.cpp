#include "platform/wordbreaks.h"

#include <unicode/ubrk.h>
#include <unicode/uscript.h>

#include <memory>

namespace {

// Where the code point that starts at `unit` ends.
qsizetype nextPoint(QStringView text, qsizetype unit)
{
    const bool pair = text[unit].isHighSurrogate() && unit + 1 < text.size() && text[unit + 1].isLowSurrogate();
    return unit + (pair ? 2 : 1);
}

} // namespace

bool isOfScriptWithoutBlanks(char32_t c)
{
    // By the script extensions, so the marks both kana share (the long
    // vowel mark, the voicing marks) count as the kana they stand in.
    for (const UScriptCode script :
         {USCRIPT_HAN, USCRIPT_HIRAGANA, USCRIPT_KATAKANA, USCRIPT_THAI, USCRIPT_LAO, USCRIPT_KHMER, USCRIPT_MYANMAR})
        if (uscript_hasScript(UChar32(c), script))
            return true;
    return false;
}

QList<bool> wordBreaks(QStringView text)
{
    qsizetype points = 0;
    for (qsizetype unit = 0; unit < text.size(); ++points)
        unit = nextPoint(text, unit);
    QList<bool> breaks(points + 1, false);
    breaks[0] = breaks[points] = true;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> words(
        ubrk_open(UBRK_WORD, "", reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status),
        &ubrk_close);
    // Without ICU's rules (its data missing) the text's ends are its only
    // breaks.
    if (U_FAILURE(status))
        return breaks;
    qsizetype unit = 0;
    qsizetype point = 0;
    for (int32_t end = ubrk_next(words.get()); end != UBRK_DONE; end = ubrk_next(words.get())) {
        for (; unit < end; ++point)
            unit = nextPoint(text, unit);
        breaks[point] = true;
    }
    return breaks;
}
