#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;

// Compound files (the container of Excel 97-2003 workbooks): reading one
// stream out of a file from outside, and writing a file of one stream.
namespace CompoundFile {

// The stream `name` (compared without regard to case) of a compound file;
// nothing when the bytes are not a sound compound file, lack the stream or
// keep it among the small streams (under 4,096 bytes).
std::optional<QByteArray> readStream(const QByteArray &file, const QString &name);

// Writes a compound file (version 3, 512-byte sectors) whose only stream is
// `stream`, under `name`; false when the device refuses a write.
bool write(QIODevice &device, const QString &name, const QByteArray &stream);

} // namespace CompoundFile
