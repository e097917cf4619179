#pragma once

#include <QString>

struct sqlite3;

// Selection criteria are stored in the text the criteria builder writes
// (WHERE (([AddressList].[FirstName]  =  "John") AND ...)). This turns such
// Jet-style text into SQLite: double-quoted literals become single-quoted,
// Like becomes jetlike(), = Null and <> Null become IS NULL and IS NOT NULL,
// IsNull(x) becomes (x IS NULL), = True and = False test <> 0 and = 0,
// #date# becomes ISO text and & joins text. A text literal compared with
// = <> < <= > >= is compared in the user's text order (COLLATE usertext),
// which ignores case for every letter. Bracketed names, single-quoted
// literals and the rest of the text pass unchanged. Run the result with
// RecordsetOption::Criteria, so that a criterion can only select.
QString translateCriteria(const QString &jetText);

// A criterion as the one condition on a list's rows it is meant to be: the
// text without its leading WHERE and closing ";", translated. Raises 3075
// (syntax error in query expression) unless it is one expression: outside
// quoted literals and names its parentheses balance and never close more than
// they opened, and it holds no statement separator and no comment. Callers
// place the result inside parentheses of their own, so it cannot reach past
// them.
QString criterionCondition(const QString &criterion);

// Jet's Like in the user's text order, as the SQL function runs it (see
// UserTextLike): * any run, ? one character, # one digit, [list] and
// [!list] one character in or not in the list (ranges a-z); without
// wildcards it selects what = selects.
bool jetLike(const QString &value, const QString &pattern);

// Registers jetlike(pattern, value) on a connection, in the user's language
// as the connection opens.
void registerJetFunctions(sqlite3 *db);
