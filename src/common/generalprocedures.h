#pragma once

#include <QString>
#include <QStringList>

// Which program's address check: the unattended sender accepts an address
// between "<" and ">", the main program does not.
enum class AddressRules { MainProgram, UnattendedSender };

// Whether a text may be used as an e-mail address. Blanks around it are
// allowed; control characters (CR, LF, NUL, tab, ...) never are, since the
// address goes into SMTP command lines and headers.
bool IsValidEmailAddress(const QString &address, AddressRules rules = AddressRules::MainProgram);

// Cuts text at every separator into parts (from index 0) and returns the
// last index, which is the number of separators found. An empty text gives
// one empty part.
int SplitDelimited(const QString &text, QStringList &parts, const QString &separator = QStringLiteral(","));

// "[a],[b]" from the names that are not empty. False, with an empty output,
// when the list has no elements at all.
bool JoinBracketedFields(const QStringList &names, QString &output);

// Splits at the last "/": folder keeps the "/", file is the rest. A path
// without "/" is all folder, with an empty file.
void SplitPath(const QString &path, QString &folder, QString &file);
