/*
 * The source step's lists are modelled without widgets. `setPath` cleans the path and derives the
 * drive from it, and `setDrive` keeps the path when it lies on that volume. `refresh` rebuilds the
 * file list after the path or pattern changes, and keeps the chosen file when its name is still
 * listed. For example, the path "/home/u/mail" on volume "/" gives the folder entries "/",
 * "/home", "/home/u" and "/home/u/mail", followed by its subfolders.
 */
#include "import/sourcebrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace {

QStringList patterns(const QString &pattern)
{
    // "*.txt;*.csv" gives ["*.txt", "*.csv"]; empty pieces such as those from ";;" are dropped.
    return pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QStringList matchingFiles(const QString &folder, const QString &pattern)
{
    // An empty pattern lists no files rather than every file.
    if (pattern.isEmpty())
        return {};
    QDir dir(folder);
    dir.setNameFilters(patterns(pattern));
    // Hidden and system files are listed; folders are not.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList(); // QDir matches name filters without regard to case
}

} // namespace

QStringList SourceBrowser::drives() const
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            roots << volume.rootPath();
    }
    // Several mounted volumes can report the same root, so each root is kept once.
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end());
    return roots;
}

QString SourceBrowser::driveOf(const QString &path)
{
    return QStorageInfo(path).rootPath();
}

void SourceBrowser::setDrive(const QString &drive)
{
    m_drive = drive;
    // With no path yet, or a path on another volume, the folder list jumps to the volume's root.
    if (m_path.isEmpty() || driveOf(m_path) != drive)
        m_path = drive;
}

void SourceBrowser::setPath(const QString &path)
{
    m_path = QDir::cleanPath(path);
    m_drive = driveOf(m_path);
}

QStringList SourceBrowser::folderEntries() const
{
    QStringList entries;
    if (m_path.isEmpty())
        return entries;
    QString walk = m_path;
    while (true) {
        entries.prepend(walk);
        // Walking stops at the current drive or at a file-system root.
        if (walk == m_drive || QDir(walk).isRoot())
            break;
        const QString up = QFileInfo(walk).path();
        // A path that is its own parent would otherwise loop forever.
        if (up == walk)
            break;
        walk = up;
    }
    QDir dir(m_path);
    const QStringList subfolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : subfolders)
        entries << dir.filePath(name);
    return entries;
}

void SourceBrowser::setPattern(const QString &pattern)
{
    m_pattern = pattern;
}

void SourceBrowser::refresh()
{
    const QString chosen = fileName();
    m_files = matchingFiles(m_path, m_pattern);
    // `indexOf` yields -1 when the earlier choice is no longer listed, which means no file is
    // chosen.
    m_fileIndex = int(m_files.indexOf(chosen));
}

void SourceBrowser::setFileIndex(int index)
{
    m_fileIndex = index >= 0 && index < m_files.size() ? index : -1;
}

QString SourceBrowser::fileName() const
{
    return m_fileIndex >= 0 ? m_files.at(m_fileIndex) : QString();
}

void SourceBrowser::selectFile(const QString &name)
{
    const qsizetype at = m_files.indexOf(name);
    // An unlisted name leaves the current choice as it was.
    if (at >= 0)
        m_fileIndex = int(at);
}

bool SourceBrowser::holdsFiles(const QString &folder, const QString &pattern)
{
    return !matchingFiles(folder, pattern).isEmpty();
}
