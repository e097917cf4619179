#include "common/filenameobject.h"

#include "common/stringfunctions.h"
#include "platform/apppath.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <limits>

namespace {

const QChar kSlash(u'/');

// The dialogs show the ordinary arrow even while the program shows a busy cursor.
class ArrowCursor
{
  public:
    ArrowCursor()
        : m_active(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    ArrowCursor(const ArrowCursor &) = delete;
    ArrowCursor &operator=(const ArrowCursor &) = delete;

  private:
    bool m_active;
};

QString orDefault(const QString &value, const char *fallback)
{
    const QString trimmed = trimBlanks(value);
    return trimmed.isEmpty() ? QString::fromLatin1(fallback) : trimmed;
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(kSlash) ? folder : folder + kSlash;
}

} // namespace

void FileNameObject::FullFileName(const QString &fn)
{
    m_fullName = trimBlanks(fn);
    if (m_fullName.isEmpty()) {
        m_folder.clear();
        m_name.clear();
        m_extension.clear();
        return;
    }
    m_folder = folderOf(m_fullName);
    m_name = GetFileNameOnly(m_fullName);
    m_extension = GetFileSuffix(m_fullName);
}

QString FileNameObject::folderOf(const QString &fn)
{
    QString d, f, s;
    splitFullFileName(fn, d, f, s);
    if (d.size() < 2)
        return {};
    return d.endsWith(kSlash) ? d.chopped(1) : d;
}

void FileNameObject::splitFullFileName(const QString &Filename, QString &D, QString &f, QString &s)
{
    const qsizetype slash = Filename.lastIndexOf(kSlash);
    if (slash >= 0)
        D = Filename.left(slash);
    f = Filename.mid(slash + 1);
    if (f.isEmpty())
        return;
    const qsizetype point = f.lastIndexOf(QLatin1Char('.'));
    if (point < 0) {
        s = QStringLiteral(".");
        return;
    }
    s = f.mid(point);
    f = f.left(point);
}

QString FileNameObject::GetFileSuffix(const QString &fn)
{
    QString d, f, s;
    splitFullFileName(fn, d, f, s);
    return s.size() >= 2 ? s.mid(1) : QString();
}

QString FileNameObject::GetFileNameOnly(const QString &fn)
{
    QString d, f, s;
    splitFullFileName(fn, d, f, s);
    return f;
}

QString FileNameObject::FileDirectory() const
{
    if (m_folder.isEmpty() && !m_fullName.isEmpty())
        return folderOf(m_fullName);
    return m_folder;
}

QString FileNameObject::FileNameOnly() const
{
    return m_extension.isEmpty() ? m_name : m_name + QLatin1Char('.') + m_extension;
}

QString FileNameObject::ForwardSlashesOnly(const QString &fn)
{
    return StringFunctionsObject::replaceString(fn, QStringLiteral("\\"), QStringLiteral("/"));
}

QString FileNameObject::BackSlashesOnly(const QString &fn)
{
    return StringFunctionsObject::replaceString(fn, QStringLiteral("/"), QStringLiteral("\\"));
}

QString FileNameObject::AddQuotes(const QString &fn)
{
    const QString t = trimBlanks(fn);
    if (fn.contains(QLatin1Char(' ')) && !fn.contains(QLatin1Char('"')))
        return QLatin1Char('"') + t + QLatin1Char('"');
    return t;
}

void FileNameObject::UserFilePath(const QString &fpath)
{
    const QString t = trimBlanks(fpath);
    if (!t.isEmpty())
        m_userPath = withSlash(t);
}

bool FileNameObject::IsFile(const QString &Filename)
{
    const QFileInfo info(Filename);
    const QString pattern = info.fileName();
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?')))
        return info.isFile() && !info.isHidden();
    return !QDir(info.path()).entryList({pattern}, QDir::Files).isEmpty();
}

QString FileNameObject::GetUniqueFileName(QString &fbase, qint64 &seq, QString &suffix, QString &filepath)
{
    if (seq > 0)
        m_counter = seq;
    if (trimBlanks(filepath).isEmpty())
        filepath = AppPath();
    filepath = withSlash(filepath);
    fbase = trimBlanks(fbase);
    fbase = fbase.isEmpty() ? QStringLiteral("~kdw") : fbase.left(4);
    const QString s = trimBlanks(suffix);
    if (s.isEmpty())
        suffix = QStringLiteral(".tmp");
    else if (!s.startsWith(QLatin1Char('.')))
        suffix = QLatin1Char('.') + s;
    for (;;) {
        const QString name = filepath + fbase + QStringLiteral("%1").arg(m_counter, 4, 10, QLatin1Char('0')) + suffix;
        if (!IsFile(name))
            return name;
        if (m_counter == std::numeric_limits<qint32>::max())
            raiseError(VbErr::Overflow, QStringLiteral("Overflow"), QStringLiteral("GetUniqueFileName"));
        ++m_counter;
    }
}

QString FileNameObject::GetExistingFileName(const QString &DialogTitle, const QString &Filter)
{
    ArrowCursor arrow;
    if (m_openFolder.isEmpty() && !m_userPath.isEmpty())
        m_openFolder = m_userPath;
    return askForFile({.kind = PromptKind::OpenFile,
                       .title = orDefault(DialogTitle, "Select a file"),
                       .defaultText = m_fullName,
                       .filter = orDefault(Filter, "all files (*.*)|*.*"),
                       .directory = m_openFolder},
                      m_openFolder);
}

QString FileNameObject::GetNewFileName(const QString &DialogTitle, const QString &Filter, bool SuppressDuplicateCheck)
{
    ArrowCursor arrow;
    if (m_saveFolder.isEmpty() && !m_userPath.isEmpty())
        m_saveFolder = m_userPath;
    return askForFile({.kind = PromptKind::SaveFile,
                       .title = orDefault(DialogTitle, "Enter a file name"),
                       .defaultText = m_fullName,
                       .filter = orDefault(Filter, "all files (*.*)|*.*"),
                       .directory = m_saveFolder,
                       .confirmOverwrite = !SuppressDuplicateCheck},
                      m_saveFolder);
}

QString FileNameObject::askForFile(const PromptRequest &request, QString &folder)
{
    const PromptAnswer a = ask(request);
    if (!a.accepted() || a.text.isEmpty())
        return {};
    folder = folderOf(a.text);
    FullFileName(a.text);
    return a.text;
}
