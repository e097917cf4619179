#pragma once

#include <QString>
#include <QStringList>

// The drive, folder and file lists of the import wizard's source step: the
// mounted volumes stand in for drives, the folder list shows the current
// folder's path from its volume down and its subfolders, and the file list
// the files of the current folder that match a pattern ("*.dbf",
// "*.txt;*.csv", "FILE.DDF"), compared without regard to letter case as the
// file lists of the original platform did. Holds no widget.
class SourceBrowser
{
  public:
    // drvSource: the mounted volumes' roots; the current one.
    QStringList drives() const;
    QString drive() const { return m_drive; }
    // Puts the folder list on a volume: it stays where it is when its folder
    // lies on that volume, else it moves to the volume's root.
    void setDrive(const QString &drive);

    // dirSource: the path and its entries (the path's folders from the volume
    // down, then the subfolders, each a full path).
    QString path() const { return m_path; }
    void setPath(const QString &path);
    QStringList folderEntries() const;

    // filSource: the matching files of the folder, sorted; the chosen one
    // (-1: none).
    void setPattern(const QString &pattern);
    QString pattern() const { return m_pattern; }
    void refresh();
    const QStringList &files() const { return m_files; }
    int fileIndex() const { return m_fileIndex; }
    void setFileIndex(int index);
    QString fileName() const;
    // Chooses the file of that name when the list has it.
    void selectFile(const QString &name);

    // Whether a folder holds a file matching the pattern.
    static bool holdsFiles(const QString &folder, const QString &pattern);
    // The volume root a path lies on.
    static QString driveOf(const QString &path);

  private:
    QString m_drive;
    QString m_path;
    QString m_pattern;
    QStringList m_files;
    int m_fileIndex = -1;
};
