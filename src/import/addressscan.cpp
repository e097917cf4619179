#include "import/addressscan.h"

#include <array>

namespace {

constexpr std::array<bool, 128> delimiterTable()
{
    std::array<bool, 128> table{};
    for (const char c : {' ', ',', '<', '[', '(',  '"', ':',  ';',  '\\', '>', ']',
                         ')', '?', '{', '}', '\'', '=', '\t', '\n', '\r', '\0'})
        table[size_t(c)] = true;
    return table;
}

constexpr std::array<bool, 128> Delimiters = delimiterTable();

} // namespace

bool isAddressDelimiter(QChar c)
{
    return c.unicode() < Delimiters.size() && Delimiters[c.unicode()];
}

AddressBounds locateAddress(const QString &text, qsizetype from)
{
    AddressBounds b;
    if (from < 0 || from >= text.size() - 1)
        return b;
    const qsizetype at = text.indexOf(QLatin1Char('@'), from);
    if (at < 0 || at == from)
        return b;
    b.at = at;
    b.kind = AddressBounds::Adjacent;
    b.start = from;
    for (qsizetype i = at - 1; i >= from; --i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\'') && isAddressDelimiter(c)) {
            b.start = i + 1;
            b.afterAngle = c == QLatin1Char('<');
            break;
        }
    }
    if (b.start == at)
        return b;
    b.end = text.size() - 1;
    for (qsizetype j = at + 1; j < text.size(); ++j) {
        if (isAddressDelimiter(text.at(j))) {
            b.end = j - 1;
            break;
        }
    }
    if (b.end == at)
        return b;
    b.kind = AddressBounds::Found;
    return b;
}

qint32 AddressBounds::nextPosition() const
{
    switch (kind) {
    case NoAddress:
        return 0;
    case Adjacent:
        return qint32(at + 3);
    case Found:
        break;
    }
    return qint32(end + 3);
}
