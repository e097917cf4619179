#pragma once

#include <QString>

// Where an e-mail address stands in a line, found from its "@": the address
// runs back to the nearest delimiter (blank, comma, brackets, quotes, ":",
// ";", "\", "?", "=", "'", TAB, CR, LF, NUL) and forward to the next one.
// Scanning back, an apostrophe does not end the address, so a user name such
// as o'brien stays whole. Positions are 0-based.
struct AddressBounds
{
    enum Kind {
        NoAddress, // no "@" from the search position on, or none usable
        Adjacent,  // a delimiter stands right before or after the "@"
        Found,
    } kind = NoAddress;
    qsizetype at = -1;
    qsizetype start = -1;
    qsizetype end = -1;      // the address's last character
    bool afterAngle = false; // the character before the address is "<"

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

// HTML entities (named, decimal, hexadecimal) replaced by their characters;
// an entity not known stands for a blank.
QString decodeHtmlEntities(const QString &text);

// A line of a source file as the address scan reads it: HTML entities,
// URL escapes in mailto links and mail's encoded words decoded, so that an
// address is not glued to "&gt" nor hidden behind "%40".
QString scannableText(const QString &line);
