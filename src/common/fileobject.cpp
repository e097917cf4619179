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
    m_fileNumber = takeFileNumber();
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
    return line;
}

QString FileObject::Readline()
{
    if (m_fileNumber == 0)
        return {};
    if (!m_file.isReadable())
        raiseError(VbErr::BadFileMode, QStringLiteral("Bad file mode"));
    if (m_file.atEnd())
        return EndOfFile();
    const QByteArray line = readRawLine();
    return decodeExternalText(line);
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
