#include "platform/db/usertextcollation.h"

#include "platform/db/collationelementkeys.h"
#include "platform/db/usertextorder.h"

#include <QByteArray>
#include <QHash>

#include <sqlite3.h>

#include <memory>

namespace {

// The collation and the key function of one connection.
class UserTextOrder
{
  public:
    int compare(const uchar *left, int leftLength, const uchar *right, int rightLength)
    {
        return m_comparison.compare(left, leftLength, right, rightLength);
    }

    // The key of a text. A text of letters the language's table holds is
    // keyed from the table, for less than a look-up. Else the collator keys
    // it; a list repeats its names, cities and titles many times, and a look-up
    // costs far less than the collator's key, so the keys of short texts are
    // kept, up to a few megabytes, while they are found again; a long text
    // (a note) seldom comes again and is keyed each time, and so is every
    // text of a column whose texts all differ.
    QByteArrayView sortKey(const uchar *text, int length)
    {
        m_key.resize(0); // keeps its room for the next text
        if (appendTableKey(text, length, m_key))
            return m_key;
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(text), length);
        const bool keeping = length <= KeptTextLength && keepsPaying();
        if (keeping) {
            ++m_lookUps;
            if (const auto known = m_keys.constFind(bytes); known != m_keys.cend()) {
                ++m_found;
                return *known;
            }
        }
        appendCollatorKey(text, length, m_key);
        if (keeping)
            keep(bytes, m_key);
        return m_key;
    }

    // Frees the kept keys: a statement that sorted has ended.
    void releaseKeys()
    {
        if (m_lookUps == 0 && m_key.isEmpty())
            return;
        m_keys = {};
        m_key = {};
        m_keptBytes = 0;
        m_lookUps = 0;
        m_found = 0;
    }

  private:
    // Keys are written from the collator's elements when they give its
    // order, else they are the collator's own: one kind for every text of a
    // sort. A first byte keeps the empty text first.
    CollationElementKeys *elementKeys()
    {
        if (!m_elementKeysKnown) {
            m_elementKeys = CollationElementKeys::make(collator().handle(), collator().language());
            m_elementKeysKnown = true;
        }
        return m_elementKeys.get();
    }

    bool appendTableKey(const uchar *text, int length, QByteArray &key)
    {
        if (!elementKeys())
            return false;
        key.append(char(length == 0 ? UserCollator::EmptyText : UserCollator::OtherText));
        if (length == 0 || m_elementKeys->appendTableKey(QByteArrayView(text, length), key))
            return true;
        key.chop(1);
        return false;
    }

    void appendCollatorKey(const uchar *text, int length, QByteArray &key)
    {
        const QStringView read = m_comparison.text().read(text, length);
        if (!elementKeys()) {
            collator().appendSortKey(read, key);
            return;
        }
        key.append(char(UserCollator::OtherText));
        m_elementKeys->appendCollatorKey(read, key);
    }

    // Whether keeping keys still saves work: after the first few thousand
    // texts, at least one in eight must have been found again; else the
    // statement keys every text afresh, without looking.
    bool keepsPaying() const { return m_lookUps < TrialLookUps || m_found * 8 >= m_lookUps; }

    void keep(const QByteArray &text, const QByteArray &key)
    {
        const qsizetype cost = text.size() + key.size() + EntryOverhead;
        if (m_keptBytes + cost > KeptBytes) {
            m_keys.clear();
            m_keptBytes = 0;
        }
        m_keptBytes += cost;
        m_keys.insert(QByteArray(text.constData(), text.size()), key);
    }

    const UserCollator &collator() const { return m_comparison.collator(); }

    UserTextComparison m_comparison;
    std::unique_ptr<CollationElementKeys> m_elementKeys;
    bool m_elementKeysKnown = false;
    static constexpr int KeptTextLength = 256;         // bytes of UTF-8
    static constexpr qsizetype KeptBytes = 8 << 20;    // texts, keys and the table's own share
    static constexpr qsizetype EntryOverhead = 3 * 32; // two arrays' headers and a table node
    QHash<QByteArray, QByteArray> m_keys;              // text (UTF-8) -> its key
    qsizetype m_keptBytes = 0;
    qsizetype m_lookUps = 0; // since the last release
    qsizetype m_found = 0;
    static constexpr qsizetype TrialLookUps = 4096;
    QByteArray m_key; // the key of the last text keyed
};

} // namespace

struct UserTextKeys
{
    UserTextOrder order;
};

namespace {

int compareUserText(void *order, int leftLength, const void *left, int rightLength, const void *right)
{
    return static_cast<UserTextOrder *>(order)->compare(static_cast<const uchar *>(left), leftLength,
                                                        static_cast<const uchar *>(right), rightLength);
}

// How the key function gives a text's key. In a file whose text is UTF-8
// the key is given as text, though its bytes are no UTF-8: SQLite then sorts
// the keys by their bytes on its own fast path, where it would unpack every
// row of blobs for each comparison. The key is never shown. In a file of
// UTF-16 text SQLite would translate such text, so the key is a blob there.
enum class KeyAs { Text, Blob };

// A value that is no text keeps its place: Null before, numbers before and
// bytes after every text, in the order of their bytes, as the collation
// leaves them.
template <KeyAs as>
void userTextKey(sqlite3_context *context, int, sqlite3_value **args)
{
    sqlite3_value *value = args[0];
    switch (sqlite3_value_type(value)) {
    case SQLITE_TEXT: {
        UserTextOrder &order = static_cast<UserTextKeys *>(sqlite3_user_data(context))->order;
        const QByteArrayView key = order.sortKey(sqlite3_value_text(value), sqlite3_value_bytes(value));
        if constexpr (as == KeyAs::Text)
            sqlite3_result_text(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        else
            sqlite3_result_blob(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        return;
    }
    case SQLITE_BLOB:
        if constexpr (as == KeyAs::Blob) {
            // Blobs, after the text keys, which are blobs too.
            QByteArray key(1, char(UserCollator::Blob));
            key.append(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
            sqlite3_result_blob(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            return;
        }
        [[fallthrough]];
    default:
        sqlite3_result_value(context, value);
    }
}

void deleteOrder(void *order)
{
    delete static_cast<UserTextOrder *>(order);
}

void deleteKeys(void *keys)
{
    delete static_cast<UserTextKeys *>(keys);
}

} // namespace

UserTextKeys *registerUserTextCollation(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, UserTextCollation, SQLITE_UTF8, new UserTextOrder, compareUserText, deleteOrder);
    auto *keys = new UserTextKeys;
    // SQLite calls the form registered for the file's own encoding; the keys
    // are freed once, with the UTF-8 form.
    for (const int utf16 : {SQLITE_UTF16LE, SQLITE_UTF16BE})
        sqlite3_create_function_v2(db, UserTextKeyFunction, 1, utf16 | SQLITE_DETERMINISTIC, keys,
                                   userTextKey<KeyAs::Blob>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, UserTextKeyFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, keys,
                               userTextKey<KeyAs::Text>, nullptr, nullptr, deleteKeys);
    return keys;
}

void releaseUserTextKeys(UserTextKeys *keys)
{
    if (keys)
        keys->order.releaseKeys();
}
