#pragma once

struct sqlite3;

// The order in which the user reads text: the user's locale, without regard
// to case, so letters outside A-Z (Æ, Ł, é) sort among the others instead of
// after Z. Under the C locale, which names no language, the language-neutral
// order of Unicode's collation stands in.

// The collation's name in SQL: [column] = 'text' COLLATE usertext.
inline constexpr char UserTextCollation[] = "usertext";

// The function giving a value's sort key in that order (ORDER BY
// usertextkey([column])): the same order as COLLATE usertext, with the
// collator working once per row instead of at every comparison of a sort.
// A text's key is only to be sorted by: text whose bytes are no UTF-8 (a
// blob in a file of UTF-16 text). Null stays Null and numbers stay numbers,
// so they keep their places before text; bytes keep theirs after it.
inline constexpr char UserTextKeyFunction[] = "usertextkey";

// The keys the key function keeps of the texts it has met, so a text that
// comes again is not keyed again.
struct UserTextKeys;

// Registers the collation and the key function on a connection (a collator of
// their own, used only on the connection's thread). The key function's kept
// keys live as long as the connection.
UserTextKeys *registerUserTextCollation(sqlite3 *db);

// Frees the kept keys, as a statement ends: a sort's keys go with its sort.
void releaseUserTextKeys(UserTextKeys *keys);
