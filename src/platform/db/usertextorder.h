#pragma once

#include <QByteArray>
#include <QChar>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <memory>

struct UCollator;

// The pieces of the user's text order that the collation, its key function
// and Like share: one collator, one reading of stored text, one comparison.

// The collator of the user's language: ICU's, set up as Qt's QCollator sets
// it for a comparison without regard to case (secondary strength, canonical
// equivalents equal, punctuation and blanks counted, digits one by one). ICU
// is used directly for its sort keys and collation elements, which Qt keeps
// to itself. Under the C locale, which names no language, English stands in.
class UserCollator
{
  public:
    UserCollator();
    ~UserCollator();
    UserCollator(const UserCollator &) = delete;
    UserCollator &operator=(const UserCollator &) = delete;

    const QByteArray &language() const { return m_name; }
    UCollator *handle() const { return m_collator; }

    // The empty text comes before every other, even one the collator ignores
    // whole (a control character).
    int compare(QStringView left, QStringView right) const;

    // A key whose bytes order as compare() orders the texts: a first byte
    // keeps the empty text first, then ICU's key without its closing zero.
    void appendSortKey(QStringView text, QByteArray &key) const;
    QByteArray sortKey(QStringView text) const;

    // What a key begins with.
    static constexpr uchar EmptyText = 0;
    static constexpr uchar OtherText = 1;
    static constexpr uchar Blob = 2; // a blob's, where the keys of text are blobs

  private:
    UCollator *m_collator = nullptr;
    QByteArray m_name;
};

// A text as the collator reads it, in buffers kept between calls (no
// allocation per call): UTF-8 from SQLite read as the layer reads every
// stored text (a value of U+FEFF alone is no empty text), then in canonical
// decomposition (NFD). ICU's comparison and its sort keys order canonically
// equivalent texts alike only where it need not normalise them itself:
// combining accents out of their canonical order ("Ć" + U+0327 beside "ç"
// in Turkish) come out in one order by the one and in another by the
// other. Decomposed text needs no normalising, so the collation and the sort
// keys read the same text and agree. A text without a character from U+0300
// on holds no combining mark and is read as it is.
class CollatorText
{
  public:
    QStringView read(const uchar *text, int length);
    QStringView decomposed(QStringView text);

  private:
    QVarLengthArray<QChar, 256> m_decoded;
    QVarLengthArray<QChar, 256> m_decomposed;
};

// The collator's order of printable ASCII text, as one weight per character
// (0 for every other byte): letters of either case weigh the same. Most text
// in lists is such text, and comparing weights is many times faster than the
// collator. Null where the language orders printable ASCII otherwise, as
// when two letters read as one ("ch" in Czech). One set per language, made
// the first time a connection compares text in it.
using AsciiWeights = std::array<uchar, 256>;
std::shared_ptr<const AsciiWeights> sharedWeightsFor(const UserCollator &collator);

// The comparison of two stored texts (UTF-8) in the user's order: by the
// weights where both are printable ASCII, else by the collator.
class UserTextComparison
{
  public:
    int compare(const uchar *left, int leftLength, const uchar *right, int rightLength);

    const UserCollator &collator() const { return m_collator; }
    const AsciiWeights *asciiWeights()
    {
        if (!m_weightsKnown) {
            m_weights = sharedWeightsFor(m_collator);
            m_weightsKnown = true;
        }
        return m_weights.get();
    }
    // The reading of a text, for callers that go on to the collator.
    CollatorText &text() { return m_left; }

  private:
    UserCollator m_collator;
    std::shared_ptr<const AsciiWeights> m_weights;
    bool m_weightsKnown = false;
    CollatorText m_left;
    CollatorText m_right;
};
