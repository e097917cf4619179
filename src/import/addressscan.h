#pragma once

#include <QString>
#include <QStringList>

// Where an e-mail address stands in a line, found from its "@": the address
// runs back to the nearest delimiter (blank, comma, brackets, quotes, ":",
// ";", "\", "?", "=", "'", TAB, CR, LF, NUL, or any other script's blank,
// punctuation or symbol, such as a full-width colon or bracket) and forward
// to the next one or an "&"; where text of a script written without blanks
// (Chinese, Japanese, Thai, ...) meets ASCII, the address begins or ends.
// Scanning back, a character a local part may hold does not end the address
// ("'", "?", "=", "{", "}"), so o'brien and x!#$%&*/=?^`{|}~ stay whole, while
// an address given as a link's query parameter (?email=...) starts after the
// "=", and so does one after a key that names it (mail=, email=, user=,
// login=, from=, ...: LDIF's "dn: cn=Ann,mail=ann@x.test"), where what
// follows the key is itself an address. The full stops, exclamation marks and hyphens that end it are the
// text's, and apostrophes on both sides of it quote it. Positions are
// 0-based.
struct AddressBounds
{
    enum Kind {
        NoAddress, // no "@" from the search position on, or none usable
        Adjacent,  // a delimiter stands right before or after the "@"
        Found,
    } kind = NoAddress;
    qsizetype at = -1;
    qsizetype start = -1;
    qsizetype end = -1;            // the address's last character
    qsizetype delimiterAfter = -1; // where the scan forward stopped
    bool afterAngle = false;       // the character before the address is "<"
    qsizetype closingQuote = -1;   // the apostrophe after an address begun with one

    // Where the address's own text ends, its closing apostrophe included.
    qsizetype endOfQuoted() const { return closingQuote >= 0 ? closingQuote : end; }

    QString address(const QString &text) const { return text.mid(start, end - start + 1); }
    // Where a further search starts (1-based): past the delimiter that ended
    // the address, two past a lone "@", or 0 when nothing is left to find.
    qint32 nextPosition() const;
    QString userName(const QString &text) const { return text.mid(start, at - start); }
};

bool isAddressDelimiter(QChar c);

// The first address at or after `from`: the "@" must stand after `from`,
// which must lie before the text's last character.
AddressBounds locateAddress(const QString &text, qsizetype from);

// Whether what locateAddress found is taken as an address: it passes the
// address check, its local part neither starts nor ends with a dot, and its
// domain is no picture's or page's file name (logo@2x.png, app@1.2.js).
bool isFoundAddress(const QString &candidate);

// A header field that names messages or their parts, not people
// (Message-ID, References, In-Reply-To, Content-ID, also resent): its ids
// have the shape of addresses and are none.
bool isMessageIdField(const QString &line);

// A Received field, whose ids ("with SMTP id <0.0014F8A2@mail.example.dk>")
// name the message at a server and have the shape of addresses; the
// address after "for" is one.
bool isReceivedField(const QString &line);
// A line of a Received field without the ids its servers gave the message:
// each word "id" with the id after it.
QString withoutReceivedIds(const QString &line);

// Whether the address found at `start` is written as a cid: link, the name
// of a picture inside the message (src="cid:image001.png@01D9A1B2.C3D4E5F0").
bool isContentIdLink(const QString &text, qsizetype start);

// A line of comma-separated addresses cut into one piece per address: a
// comma before a piece's "@" belongs to a display name ("Smith, John"
// <js@x.com>), so the piece runs to the first comma after the "@".
QStringList addressListPieces(const QString &text);

// HTML entities (named, decimal, hexadecimal) replaced by their characters;
// an entity not known stands for a blank.
QString decodeHtmlEntities(const QString &text);

// The text a reader sees of HTML: comments and the insides of style and
// script blocks dropped (one never closed runs to the end of the text, as
// in a browser), every tag dropped (one that ends a line of text,
// such as <br>, <p>, <div> or <tr>, as a line break, a table cell as a
// blank), runs of blanks and line breaks of the source as one blank
// outside <pre>, and entities decoded. A notice laid out as a table is read
// with each cell as a line of its own (`TableCells::Lines`).
enum class TableCells { Blank, Lines };
QString htmlText(const QString &html, TableCells cells = TableCells::Blank);

// A line of a source file as the address scan reads it: HTML entities,
// URL escapes in mailto links and mail's encoded words decoded, so that an
// address is not glued to "&gt" nor hidden behind "%40".
QString scannableText(const QString &line);
