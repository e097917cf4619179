#include "common/fileobject.h"

#include "common/stringfunctions.h"
#include "platform/textcodec.h"
#include "platform/vberror.h"

#include <QSet>

namespace {

// File numbers as the run time handed them out: the lowest one not in use.
QSet<int> &usedFileNumbers()
{
    static QSet<int> used;
    return used;
}

int takeFileNumber()
{
    int n = 1;
    while (usedFileNumbers().contains(n))
        ++n;
    usedFileNumbers().insert(n);
    return n;
}

// How much of a full piece of an overlong line to keep: up to its last
// blank, else its last comma, semicolon, bracket or double quote, else up to a
// character's first byte, so that a UTF-8 character is not cut in two.
qsizetype pieceLength(const QByteArray &piece)
{
    for (const QByteArrayView cuts : {QByteArrayView(" \t"), QByteArrayView(",;<>()[]\"")}) {
        for (qsizetype i = piece.size() - 1; i > 0; --i)
            if (cuts.contains(piece.at(i)))
                return i + 1;
    }
    qsizetype cut = piece.size() - 1;
    while (cut > 1 && cut > piece.size() - 4 && (uchar(piece.at(cut)) & 0xC0) == 0x80)
        --cut;
    return std::max<qsizetype>(cut, 1);
}

} // namespace

FileObject::~FileObject()
{
    closefile();
}

FileNameObject &FileObject::names() const
{
    if (!m_names)
        m_names = std::make_unique<FileNameObject>();
    return *m_names;
}

bool FileObject::openInMode(const QString &name)
{
    m_file.setFileName(name);
    if (m_mode == QLatin1String("input"))
        return m_file.open(QIODevice::ReadOnly);
    if (m_mode == QLatin1String("output"))
        return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (m_mode == QLatin1String("append"))
        return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
    // Binary mode falls back to reading alone on a file that cannot be written, as the run time did.
    if (m_mode == QLatin1String("binary"))
        return m_file.open(QIODevice::ReadWrite) || m_file.open(QIODevice::ReadOnly);
    return false; // "random" opens nothing
}

int FileObject::OpenFile(const QString &fName)
{
    // One file at a time: a file still open is closed rather than leaked.
    closefile();
    m_bytesRead = 0;
    const QString name = trimBlanks(fName.isEmpty() ? Filename() : fName);
    if (name.isEmpty() || m_mode.isEmpty())
        return 0;
    if (!openInMode(name))
        return 0;
    if (m_mode == QLatin1String("input") && m_file.size() == 0) {
        m_file.close();
        return 0;
    }
    Filename(name);
    if (m_file.isReadable())
        m_watch.emplace(m_file);
    m_fileNumber = takeFileNumber();
    return m_fileNumber;
}

void FileObject::closefile()
{
    if (m_fileNumber == 0)
        return;
    m_watch.reset();
    m_file.close();
    usedFileNumbers().remove(m_fileNumber);
    m_fileNumber = 0;
    m_bytesRead = 0;
}

QByteArray FileObject::readRawLine(qint64 maxBytes)
{
    QByteArray line;
    char c = 0;
    m_pieceEndedLine = true;
    bool stopped = false; // by a line end or a full piece, not by the file's end
    while (!stopped && m_file.getChar(&c)) {
        if (c == '\n') {
            stopped = true;
        } else if (c == '\r') {
            char next = 0;
            if (m_file.peek(&next, 1) == 1 && next == '\n')
                m_file.getChar(&next);
            stopped = true;
        } else {
            line.append(c);
            if (maxBytes > 0 && line.size() >= maxBytes) {
                const qsizetype keep = pieceLength(line);
                m_file.seek(m_file.pos() - (line.size() - keep));
                line.truncate(keep);
                m_pieceEndedLine = false;
                stopped = true;
            }
        }
    }
    m_bytesRead = m_file.pos();
    // A last line without its line end may be one cut short by a writer.
    if (!stopped)
        checkUnchangedAtEnd();
    return line;
}

void FileObject::checkUnchangedAtEnd() const
{
    if (m_watch)
        m_watch->checkAtEnd(m_file.pos());
}

QString FileObject::Readline()
{
    return ReadPiece(0);
}

QString FileObject::ReadPiece(qint64 maxBytes)
{
    if (m_fileNumber == 0)
        return {};
    const bool fileStart = m_file.pos() == 0;
    const std::optional<QByteArray> line = ReadRawPiece(maxBytes);
    return line ? decodedLine(*line, fileStart) : EndOfFile();
}

QString FileObject::decodedLine(QByteArrayView line, bool fileStart)
{
    // A byte-order mark means something at the start of the file alone; a
    // line further on that begins with those bytes is text like any other.
    return fileStart ? decodeExternalText(line) : decodeUtf8OrWindows1252(line);
}

std::optional<QByteArray> FileObject::ReadRawPiece(qint64 maxBytes)
{
    if (m_fileNumber == 0)
        return std::nullopt;
    if (!m_file.isReadable())
        raiseError(VbErr::BadFileMode, QStringLiteral("Bad file mode"));
    if (m_file.atEnd()) {
        checkUnchangedAtEnd();
        return std::nullopt;
    }
    return readRawLine(maxBytes);
}

QString FileObject::Filename() const
{
    return names().FullFileName();
}

void FileObject::Filename(const QString &fn)
{
    names().FullFileName(fn);
}

QString FileObject::GetExistingFileName(const QString &DialogTitle, const QString &Filter)
{
    return trimBlanks(names().GetExistingFileName(DialogTitle, Filter));
}

void FileObject::UserFilePath(const QString &fp)
{
    names().UserFilePath(fp);
}

void FileObject::Mode(const QString &m)
{
    const QString mode = trimBlanks(m).toLower();
    if (QStringList{"output", "input", "append", "binary", "random"}.contains(mode))
        m_mode = mode;
}
