#pragma once

#include <QJsonObject>
#include <QString>

// Parses a message with Python's standard e-mail package (through python3)
// and returns its headers (decoded, by name; lists of values), its defects
// and its tree of parts: type, and for a leaf its decoded text (line breaks as LF) or the
// base64 of its decoded bytes, its Content-ID and file name.
QJsonObject parseWithPythonEmail(const QByteArray &message);
