#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QVarLengthArray>

#include <memory>

struct UCollator;
struct UCollationElements;

class CollationElementTable;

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
