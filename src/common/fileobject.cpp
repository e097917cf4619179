#include "common/fileobject.h"

#include "common/stringfunctions.h"
#include "platform/textcodec.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QSet>

namespace {

constexpr qint64 kDefaultSegmentSize = 524288;
constexpr int kSaveStringError = 95000;
const QByteArray kCrLf("\r\n");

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

void reportError(const QString &text, const VbError &e)
{
    MsgBox(text + QString::number(e.number()) + QLatin1Char(' ') + e.description(), vbOKOnly, programTitle());
}

} // namespace

FileObject::FileObject()
{
    Initialize();
}

FileObject::~FileObject()
{
    closefile();
}

void FileObject::Initialize()
{
    m_segmentSize = kDefaultSegmentSize;
}

FileNameObject &FileObject::names() const
{
    if (!m_names)
        m_names = std::make_unique<FileNameObject>();
    return *m_names;
}

void FileObject::reset()
{
    m_fileNumber = 0;
    m_bytesRead = 0;
    m_linesRead = 0;
    m_linesWritten = 0;
    m_stringPosition = 1;
    m_fileString.clear();
    m_segmentNumber = 0;
    m_segmentPosition = 1;
    m_segment.clear();
    m_fullSegments = 0;
    m_lastSegmentSize = 0;
    m_segmentSize = kDefaultSegmentSize;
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
    reset();
    const QString name = trimBlanks(fName.isEmpty() ? Filename() : fName);
    if (name.isEmpty() || m_mode.isEmpty())
        return 0;
    if (!openInMode(name))
        return 0;
    const qint64 length = m_file.size();
    if (m_mode == QLatin1String("input") && length == 0) {
        m_file.close();
        m_fileSize = 0;
        return 0;
    }
    Filename(name);
    m_fileSize = length;
    m_bytesRemaining = length;
    m_fileNumber = takeFileNumber();
    m_fullSegments = m_fileSize / m_segmentSize;
    m_lastSegmentSize = m_fileSize % m_segmentSize;
    return m_fileNumber;
}

void FileObject::closefile()
{
    if (m_fileNumber == 0)
        return;
    m_file.close();
    usedFileNumbers().remove(m_fileNumber);
    m_fileNumber = 0;
    m_bytesRead = 0;
    m_linesRead = 0;
    m_fileSize = 0;
    m_bytesRemaining = 0;
}

void FileObject::requireReadable() const
{
    if (m_fileNumber == 0)
        raiseError(VbErr::BadFileNameOrNumber, QStringLiteral("Bad file name or number"));
    if (!m_file.isReadable())
        raiseError(VbErr::BadFileMode, QStringLiteral("Bad file mode"));
}

QByteArray FileObject::readRawLine()
{
    QByteArray line;
    char c = 0;
    while (m_file.getChar(&c)) {
        if (c == '\n')
            break;
        if (c == '\r') {
            char next = 0;
            if (m_file.peek(&next, 1) == 1 && next == '\n')
                m_file.getChar(&next);
            break;
        }
        line.append(c);
    }
    m_bytesRead = m_file.pos();
    m_bytesRemaining = m_fileSize - m_bytesRead;
    ++m_linesRead;
    return line;
}

QString FileObject::Readline()
{
    if (m_fileNumber == 0)
        return {};
    requireReadable();
    if (m_file.atEnd())
        return EndOfFile();
    const QByteArray line = readRawLine();
    return decodeExternalText(line);
}

QString FileObject::ReadTextLineFromFullFileString(qint64 &StartChar)
{
    if (StartChar > 0)
        m_stringPosition = StartChar;
    const qsizetype from = qsizetype(std::max<qint64>(m_stringPosition, 1) - 1);
    const qsizetype end = m_fileString.indexOf(QLatin1String("\r\n"), from);
    QString line;
    if (end >= 0) {
        line = m_fileString.mid(from, end - from);
        m_stringPosition = end + 3;
        m_bytesRead += line.size() + 2;
        ++m_linesRead;
    } else {
        m_stringPosition = m_bytesRead + 1;
        line = EndOfFile();
    }
    m_bytesRemaining = m_fileSize - m_bytesRead;
    return line;
}

qint64 FileObject::ReadSegment(qint64 &n)
{
    try {
        if (n < 1)
            n = m_segmentSize;
        else
            m_segmentSize = n;
        if (m_mode == QLatin1String("input") || m_mode == QLatin1String("binary")) {
            requireReadable();
            if (m_file.pos() + n > m_fileSize)
                raiseError(VbErr::InputPastEnd, QStringLiteral("Input past end of file"));
            m_segment = m_file.read(n);
        }
        const qint64 length = m_segment.size();
        if (length >= 1) {
            ++m_segmentNumber;
            m_segmentPosition = 1;
            m_endOfSegment = false;
        } else {
            m_endOfSegment = true;
        }
        return length;
    } catch (const VbError &e) {
        reportError(QStringLiteral("Error in ReadSegment "), e);
        return 0;
    }
}

QString FileObject::ReadTextLineFromSegment(qint64 &StartChar)
{
    if (StartChar > 0)
        m_segmentPosition = StartChar;
    if (m_segmentPosition > m_segment.size()) {
        m_endOfSegment = true;
        return {};
    }
    const qsizetype from = qsizetype(m_segmentPosition - 1);
    const qsizetype end = m_segment.indexOf(kCrLf, from);
    QByteArray line;
    if (end >= 0) {
        line = m_segment.mid(from, end - from);
        m_segmentPosition = end + 3;
        ++m_linesRead;
    } else {
        m_endOfSegment = true;
        // A lone last character is not returned, as it never was.
        if (m_segmentPosition < m_segment.size())
            line = m_segment.mid(from);
        m_segmentPosition = m_segment.size() + 1;
    }
    return decodeExternalText(line);
}

QString FileObject::ReadFileIntoString(const QString &fName)
{
    if (!trimBlanks(fName).isEmpty())
        Filename(fName);
    if (Filename().isEmpty())
        return {};
    Mode(QStringLiteral("binary"));
    if (OpenFile() == 0)
        return {};
    if (m_fileSize == 0) {
        closefile();
        return {};
    }
    const QByteArray bytes = m_file.readAll();
    closefile();
    return decodeExternalText(bytes);
}

void FileObject::WriteTextLine(const QString &t)
{
    if (m_fileNumber == 0)
        return;
    if (!m_file.isWritable())
        raiseError(VbErr::BadFileMode, QStringLiteral("Bad file mode"));
    m_file.write(t.toUtf8() + kCrLf);
    ++m_linesWritten;
}

qint64 FileObject::WriteStringArrayToFile(const QStringList &ar, const QString &fName, bool AppendMode, bool NoBlanks)
{
    if (!trimBlanks(fName).isEmpty())
        Filename(fName);
    if (Filename().isEmpty())
        return 0;
    Mode(AppendMode ? QStringLiteral("append") : QStringLiteral("output"));
    if (OpenFile() == 0 || ar.isEmpty())
        return 0;
    qint64 count = 0;
    for (const QString &element : ar) {
        if (NoBlanks && trimBlanks(element).isEmpty())
            continue;
        ++count;
        WriteTextLine(element);
    }
    closefile();
    return count;
}

QVariant FileObject::ReadFileToStringArray(QStringList &ar, const QString &fName, bool AppendMode, bool NoBlanks)
{
    if (!trimBlanks(fName).isEmpty())
        Filename(fName);
    if (Filename().isEmpty())
        return {};
    Mode(QStringLiteral("input"));
    if (OpenFile() == 0)
        return {};
    if (!AppendMode)
        ar = QStringList{QString()};
    qint32 count = 0;
    for (QString line = Readline(); line != EndOfFile(); line = Readline()) {
        if (NoBlanks && trimBlanks(line).isEmpty())
            continue;
        ++count;
        ar.append(line);
    }
    closefile();
    return QVariant(count);
}

bool FileObject::SaveStringToFile(const QString &s, const QString &fName)
{
    if (!trimBlanks(fName).isEmpty())
        Filename(fName);
    const QString name = Filename();
    if (name.isEmpty())
        return false;
    // Binary mode writes over the old bytes, so the old file goes first, or
    // a shorter text would keep the old file's tail.
    if (QFile::exists(name) && !QFile::remove(name))
        raiseError(VbErr::PermissionDenied, QStringLiteral("Permission denied"), QStringLiteral("SaveStringToFile"));
    Mode(QStringLiteral("binary"));
    if (OpenFile() == 0)
        return false;
    if (s.isEmpty()) {
        closefile();
        return false;
    }
    const QByteArray bytes = s.toUtf8();
    const bool written = m_file.write(bytes) == bytes.size() && m_file.flush();
    closefile();
    if (!written)
        raiseError(kSaveStringError, QStringLiteral("Error saving character string to file"),
                   QStringLiteral("SaveStringToFile"));
    return true;
}

void FileObject::CreateBackup(const QString &fName)
{
    const QString source = Filename();
    const QString backup =
        trimBlanks(fName).isEmpty()
            ? Directory() + QLatin1Char('/') + FileNameObject::GetFileNameOnly(source) + QStringLiteral(".bak")
            : fName;
    if (!QFile::exists(source))
        raiseError(VbErr::FileNotFound, QStringLiteral("File not found"), QStringLiteral("CreateBackup"));
    if (backup == source)
        return;
    QFile::remove(backup);
    if (!QFile::copy(source, backup))
        raiseError(VbErr::PathFileAccessError, QStringLiteral("Path/File access error"),
                   QStringLiteral("CreateBackup"));
}

QString FileObject::Filename() const
{
    return names().FullFileName();
}

void FileObject::Filename(const QString &fn)
{
    names().FullFileName(fn);
}

QString FileObject::Directory() const
{
    return names().FileDirectory();
}

QString FileObject::suffix() const
{
    return names().suffix();
}

QString FileObject::FileNameOnly() const
{
    return names().FileNameOnly();
}

QString FileObject::GetExistingFileName(const QString &DialogTitle, const QString &Filter)
{
    return trimBlanks(names().GetExistingFileName(DialogTitle, Filter));
}

QString FileObject::GetNewFileName(const QString &DialogTitle, const QString &Filter, bool SuppressDuplicateCheck)
{
    const bool bothGiven = !trimBlanks(DialogTitle).isEmpty() && !trimBlanks(Filter).isEmpty();
    return names().GetNewFileName(DialogTitle, Filter, bothGiven && SuppressDuplicateCheck);
}

QString FileObject::GetUniqueFileName(const QString &fn, qint64 n)
{
    try {
        QString base = fn.isEmpty() ? QStringLiteral("~kdw") : fn;
        QString suffix;
        QString folder;
        return names().GetUniqueFileName(base, n, suffix, folder);
    } catch (const VbError &e) {
        reportError(QStringLiteral("Error in GetUniqueFilename"), e);
        return {};
    }
}

bool FileObject::IsFile(const QString &fn) const
{
    return FileNameObject::IsFile(fn);
}

QString FileObject::ForwardSlashesOnly(const QString &fn) const
{
    return fn.isEmpty() ? QString() : FileNameObject::ForwardSlashesOnly(fn);
}

QString FileObject::AddQuotes(const QString &fn) const
{
    return FileNameObject::AddQuotes(fn);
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

void FileObject::Access(const QString &m)
{
    const QString access = trimBlanks(m).toLower();
    if (QStringList{"write", "read", "read write"}.contains(access))
        m_access = access;
}

void FileObject::RecordLength(int rl)
{
    if (rl >= 0)
        m_recordLength = QString::number(rl);
}

void FileObject::segmentSize(qint64 ss)
{
    if (ss > 0)
        m_segmentSize = ss;
}
