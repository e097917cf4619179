#pragma once

#include <QByteArrayView>

#include <memory>

// Jet's Like in the user's text order: * any run of characters, ? one
// character, # one digit, [list] and [!list] one character in or not in
// the list (a-z a range). A pattern without wildcards selects exactly what
// = selects: the same comparison of the whole text. A pattern with them
// reads the value as characters the user sees (one splitter for the whole
// system), leaves out those the order ignores (a zero-width space, a
// byte-order mark), and matches each of its literal stretches against
// whole characters by that order's weights: case, canonical equivalents
// and compatibility forms (a fullwidth letter, a ligature) fold as = folds
// them, in the user's language (Turkish dotted and dotless i). A
// contraction of the language that joins two characters (Czech "ch",
// Danish "aa", a Thai vowel before its consonant) is read one character at
// a time by the wildcards. Lists and ranges compare in the same order.
class UserTextLike
{
  public:
    UserTextLike();
    ~UserTextLike();
    UserTextLike(const UserTextLike &) = delete;
    UserTextLike &operator=(const UserTextLike &) = delete;

    // Whether a stored text matches a pattern, both UTF-8 as SQLite gives
    // them.
    bool matches(QByteArrayView value, QByteArrayView pattern);

  private:
    class Matcher;
    std::unique_ptr<Matcher> m_matcher;
};
