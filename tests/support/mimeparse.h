#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

// Parses a message with Python's standard e-mail package (through python3,
// policy default) and returns its headers (decoded, by name; lists of
// values), its defects (of the message, its parts and every header field)
// and its tree of parts: type and Content-Type parameters, and for a leaf
// the base64 of its decoded bytes, for a text its decoded text as well
// (line breaks as LF), its Content-ID and file name.
QJsonObject parseWithPythonEmail(const QByteArray &message);
// The same for many messages, in one run of python3.
QJsonArray parseAllWithPythonEmail(const QList<QByteArray> &messages);

// Each text read as an address field by Python's email.utils.getaddresses:
// its (name, address) pairs, names with their encoded words decoded, pairs
// without an address left out.
QList<QList<std::pair<QString, QString>>> addressesWithPython(const QStringList &fields);
// The address email.utils.parseaddr reads in each text (empty for none).
QStringList parsedAddressesWithPython(const QStringList &texts);

// The part of a parsed message at path: each number picks a child part.
inline QJsonObject parsedPart(const QJsonObject &node, std::initializer_list<int> path)
{
    QJsonObject at = node;
    for (const int i : path)
        at = at["parts"].toArray().at(i).toObject();
    return at;
}

// The first value of a parsed message's header, empty when it has none.
inline QString parsedHeader(const QJsonObject &parsed, const char *name)
{
    return parsed["headers"].toObject()[name].toArray().at(0).toString();
}
