#include "platform/db/collationelementkeys.h"

#include <QString>
#include <QStringList>

#include <unicode/ucol.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace {

// A collator as the user-text order sets one up: secondary strength,
// canonical equivalents equal, blanks and punctuation counted.
UCollator *openCollator(const char *language)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open(language, &status);
    for (const auto &[attribute, value] :
         {std::pair{UCOL_NORMALIZATION_MODE, UCOL_ON}, std::pair{UCOL_STRENGTH, UCOL_SECONDARY},
          std::pair{UCOL_NUMERIC_COLLATION, UCOL_OFF}, std::pair{UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE}})
        ucol_setAttribute(collator, attribute, value, &status);
    return collator;
}

QByteArray icuKey(const UCollator *collator, const QString &text)
{
    const auto *units = reinterpret_cast<const UChar *>(text.utf16());
    QByteArray key(ucol_getSortKey(collator, units, int32_t(text.size()), nullptr, 0), Qt::Uninitialized);
    ucol_getSortKey(collator, units, int32_t(text.size()), reinterpret_cast<uint8_t *>(key.data()),
                    int32_t(key.size()));
    return key;
}

// The languages ICU has a collator of, each once.
QStringList collatorLanguages()
{
    QStringList languages;
    for (int32_t i = 0; i < ucol_countAvailable(); ++i) {
        const QString language = QString::fromLatin1(ucol_getAvailable(i)).section(QLatin1Char('_'), 0, 0);
        if (!languages.contains(language))
            languages << language;
    }
    return languages;
}

// Texts of pieces drawn at random (a fixed seed): the letters that read as
// one in many languages, with a middle dot, blanks, hyphens, accented and
// combining letters beside them; and the names in which a pair that reads as
// one came before a middle dot.
QStringList textsToSort()
{
    const QStringList pieces = {
        "a", "A", "c", "C", "h", "H", "l", "L", "ll", "Ll", "LL", "\u00b7", "\u00b7", "d", "dd", "z", "s", "y", "g",
        "n", "j", "r", "t", "x", "e", "o", "i", " ", "-", "'", "ch", "Ch", "ng", "rh", "th", "ff", "dh", "gj", "nj",
        "rr", "sh", "xh", "zh", "cs", "gy", "ly", "ny", "sz", "ty", "zs", "dz", "dzs", "aa", "\u00e9", "\u00f6",
        "\u00e5", "\u00df", "\u0142", "\u015f", "\u00e7", "\u00f1", "\u01c6", "\u013a", "\u0140", "\u0131", "\u0130",
        "\u0301", "\u0387", "\u03c9"};
    QStringList texts = {"Pell", "Pell\u00b7", "Pell Jones", "Pell-Ann", "Pella", "Llan", "Ll\u00b7a", "ll\u00b7l"};
    std::uint32_t seed = 5;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int n = 0; n < 3000; ++n) {
        QString text;
        for (std::uint32_t length = 1 + next(5); length > 0; --length)
            text += pieces.at(next(std::uint32_t(pieces.size())));
        texts << text;
    }
    return texts;
}

// The first two texts, neighbours in the collator's order, that the keys
// order otherwise; none when they agree throughout.
QString firstDisagreement(UCollator *collator, CollationElementKeys &keys, const QStringList &texts)
{
    QList<QByteArray> theirs;
    QList<QByteArray> ours;
    for (const QString &text : texts) {
        theirs << icuKey(collator, text);
        QByteArray key;
        keys.appendKey(text.toUtf8(), key);
        ours << key;
    }
    QList<qsizetype> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype l, qsizetype r) { return theirs[l] < theirs[r]; });
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (qsizetype i = 1; i < order.size(); ++i) {
        const qsizetype l = order[i - 1];
        const qsizetype r = order[i];
        if (sign(theirs[l].compare(theirs[r])) != sign(ours[l].compare(ours[r])))
            return texts[l] + QStringLiteral(" / ") + texts[r];
    }
    return {};
}

// In every language whose keys are written from the table, they order text
// as the collator does; Welsh and Albanian, where a pair that reads as one
// ends in "l" and the middle dot weighs otherwise after an "l", among them.
TEST(CollationElementKeys, KeysOrderTextAsTheCollatorInEveryLanguageTheyServe)
{
    const QStringList texts = textsToSort();
    QStringList served;
    for (const QString &language : collatorLanguages()) {
        UCollator *collator = openCollator(language.toLatin1().constData());
        if (std::unique_ptr<CollationElementKeys> keys = CollationElementKeys::make(collator, language.toLatin1())) {
            served << language;
            EXPECT_EQ(firstDisagreement(collator, *keys, texts).toStdString(), "") << language.toStdString();
        }
        ucol_close(collator);
    }
    for (const char *language : {"en", "de", "cs", "hu", "da", "cy", "sq", "ca", "es"})
        EXPECT_TRUE(served.contains(QLatin1String(language))) << language;
}

} // namespace
