#pragma once

#include <QString>

struct sqlite3;

// Selection criteria are stored in the text the criteria builder writes
// (WHERE (([AddressList].[FirstName]  =  "John") AND ...)). This turns such
// Jet-style text into SQLite: double-quoted literals become single-quoted,
// Like becomes jetlike(), = Null and <> Null become IS NULL and IS NOT NULL,
// IsNull(x) becomes (x IS NULL), = True and = False test <> 0 and = 0,
// #date# becomes ISO text and & joins text. Bracketed names, single-quoted
// literals and the rest of the text pass unchanged. Run the result with
// RecordsetOption::Criteria, so that a criterion can only select.
QString translateCriteria(const QString &jetText);

// Jet's Like without regard to case: * any run, ? one character, # one digit,
// [list] and [!list] one character in or not in the list (ranges a-z).
bool jetLike(const QString &value, const QString &pattern);

// Registers jetlike(pattern, value) on a connection.
void registerJetFunctions(sqlite3 *db);
