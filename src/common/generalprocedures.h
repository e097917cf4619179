#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Whether a text may be used as an e-mail address, as SMTP (RFC 5321)
// writes one. Blanks around it are allowed; control characters (CR, LF,
// NUL, tab, ...), angle brackets and broken UTF-16 never are, since the
// address goes into SMTP command lines and headers. The local part is a
// quoted string or letters, digits and marks of any script with the other
// characters of an unquoted local part; the domain is host labels of
// letters, digits and inner hyphens, or an IP address in brackets.
bool IsValidEmailAddress(const QString &address);

// Whether a code point may stand in an unquoted local part (RFC 5322 atext,
// the dot, and "@").
bool isLocalPartCharacter(char32_t c);

// An address as it is checked, used and stored in a list: the address of
// the one mailbox the text holds, as mail readers read it (cellMailbox:
// " <ann@example.com>\t", "Ann Lee <ann@example.com>" and
// "ann@example.com (Ann)" are "ann@example.com"), the name never taken;
// else the text as written, without the white space of any kind around it
// (blanks, tabs, no-break spaces, line ends), for the check to refuse.
// Every road that puts an address into a list cleans it so, before it
// checks it.
QString mailboxAddress(const QString &text);

// The address with its domain in ASCII form (IDNA, "xn--..."), as SMTP
// commands and mail headers carry it; the local part is kept as it is.
// Empty when the domain has no ASCII form.
QString asciiDomainAddress(const QString &address);

// One key for every form of a mailbox, as the sender sends it: the address
// as mailboxAddress cleans it, the domain in its ASCII form, Unicode
// composed and letter case folded ("<Jörg@Bücher.example>" and
// "jörg@xn--bcher-kva.example" give one key); a quoted local part in its
// plainest spelling ("q.dot"@x.test is q.dot@x.test, "john doe"@x.test
// keeps its quotes). A text that is no mailbox (mailboxAddress refuses it)
// is keyed as its own text, case folded. A key is its own key; SQL's
// mailboxkey() is this key.
QString mailboxKey(const QString &text);

// Whether an address is its own mailbox key once its letters A-Z are in
// lower case: plain ASCII with nothing the key takes off or reads as a
// quoted local part or a field's parts. Two such addresses are one mailbox exactly when they
// are equal without regard to ASCII case, as a list's key column compares
// them.
bool keysAsLowerCase(QStringView address);

// mailboxKey of a stored text, as SQL's mailboxkey() gives it: UTF-8 in,
// UTF-8 written over `key`; a plain ASCII address is keyed without being
// decoded, any other is read as the data layer reads stored text.
void mailboxKeyOfStoredText(QByteArrayView utf8, QByteArray &key);
