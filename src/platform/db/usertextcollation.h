#pragma once

#include <QCollator>

struct sqlite3;

// The order in which the user reads text: the user's locale, without regard
// to case, so letters outside A-Z (Æ, Ł, é) sort among the others instead of
// after Z. Under the C locale, which names no language, the language-neutral
// order of Unicode's collation stands in.
QCollator userTextCollator();

// The collation's name in SQL: ORDER BY [column] COLLATE usertext.
inline constexpr char UserTextCollation[] = "usertext";

// Registers the collation on a connection (a collator of its own, used only
// on the connection's thread).
void registerUserTextCollation(sqlite3 *db);
