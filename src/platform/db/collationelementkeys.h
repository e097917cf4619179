#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QVarLengthArray>

#include <memory>

#include <unicode/ucoleitr.h>

struct UCollator;

class CollationElementTable;

// The primary and secondary weight of each collation element of a text, in
// order, to `take(primary, secondary)` (either may be zero). An element
// comes in two 32-bit halves when its weights need more bits: the second,
// marked by 11 in its two tertiary bits (in the first half they are the
// case bits, and 11 is no case), holds the lower bytes.
template <typename Take> void forEachElement(UCollationElements *elements, QStringView text, Take take)
{
    UErrorCode status = U_ZERO_ERROR;
    ucol_setText(elements, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
    quint32 primary = 0;
    quint32 secondary = 0;
    bool any = false;
    for (int32_t element; U_SUCCESS(status) && (element = ucol_next(elements, &status)) != UCOL_NULLORDER;) {
        const auto half = quint32(element);
        if ((half & 0xc0) == 0xc0) {
            primary |= half >> 16;
            secondary |= (half >> 8) & 0xff;
            continue;
        }
        if (any)
            take(primary, secondary);
        primary = half & 0xffff0000;
        secondary = half & 0xff00;
        any = true;
    }
    if (any)
        take(primary, secondary);
}

// Sort keys of a collator at secondary strength written from its collation
// elements: every primary weight, a 01, then every secondary weight, each
// weight as its bytes. They order texts as the collator's own keys do (which
// are these, compressed), and the weights of the letters lists are mostly
// made of (Latin, with their accents) come from a table instead of the
// collator: several times faster than asking it for each text.
class CollationElementKeys
{
  public:
    // Keys for `collator`, or null when they cannot be made so: the collator
    // reorders scripts or reads accents from the end (Canadian French), or
    // its keys were found to order some short texts otherwise. `language`
    // names the collator's tailoring: its table is made once per process.
    static std::unique_ptr<CollationElementKeys> make(UCollator *collator, const QByteArray &language);

    ~CollationElementKeys();
    CollationElementKeys(const CollationElementKeys &) = delete;
    CollationElementKeys &operator=(const CollationElementKeys &) = delete;

    // Append the key of a nonempty text in UTF-8 (a malformed sequence counts
    // as U+FFFD, as everywhere else the text is read) from the table when it
    // holds every character of the text (else nothing is appended and the
    // answer is false); of any text in UTF-16 from the collator's elements;
    // of any text in UTF-8 from the table, else from the elements.
    bool appendTableKey(QByteArrayView utf8, QByteArray &key);
    void appendCollatorKey(QStringView text, QByteArray &key);
    void appendKey(QByteArrayView utf8, QByteArray &key);

  private:
    CollationElementKeys(UCollator *collator, std::shared_ptr<const CollationElementTable> table);

    std::shared_ptr<const CollationElementTable> m_table;
    UCollationElements *m_elements = nullptr;
    QByteArray m_secondaries;
    QVarLengthArray<QChar, 256> m_utf16;
};
