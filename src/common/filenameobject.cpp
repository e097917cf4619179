#include "common/filenameobject.h"

#include "common/stringfunctions.h"
#include "platform/ui/prompt.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

const QChar kSlash(u'/');

// The dialog shows the ordinary arrow even while the program shows a busy cursor.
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

// Splits at the last "/" and the last point: D the folder (left as passed
// when there is no "/"), f the name, s the extension with its point (a lone
// point when there is none; left as passed when f is empty).
void splitFullFileName(const QString &Filename, QString &D, QString &f, QString &s)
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

QString folderOf(const QString &fn)
{
    QString d, f, s;
    splitFullFileName(fn, d, f, s);
    if (d.size() < 2)
        return {};
    return d.endsWith(kSlash) ? d.chopped(1) : d;
}

} // namespace

void FileNameObject::FullFileName(const QString &fn)
{
    m_fullName = trimBlanks(fn);
    m_name.clear();
    m_extension.clear();
    if (m_fullName.isEmpty())
        return;
    QString d, s;
    splitFullFileName(m_fullName, d, m_name, s);
    if (s.size() >= 2)
        m_extension = s.mid(1);
}

QString FileNameObject::FileNameOnly() const
{
    return m_extension.isEmpty() ? m_name : m_name + QLatin1Char('.') + m_extension;
}

void FileNameObject::UserFilePath(const QString &fpath)
{
    const QString t = trimBlanks(fpath);
    if (!t.isEmpty())
        m_userPath = withSlash(t);
}

QString FileNameObject::GetExistingFileName(const QString &DialogTitle, const QString &Filter)
{
    ArrowCursor arrow;
    if (m_openFolder.isEmpty() && !m_userPath.isEmpty())
        m_openFolder = m_userPath;
    const PromptAnswer a = ask({.kind = PromptKind::OpenFile,
                                .title = orDefault(DialogTitle, "Select a file"),
                                .defaultText = m_fullName,
                                .filter = orDefault(Filter, "all files (*.*)|*.*"),
                                .directory = m_openFolder});
    if (!a.accepted() || a.text.isEmpty())
        return {};
    m_openFolder = folderOf(a.text);
    FullFileName(a.text);
    return a.text;
}
