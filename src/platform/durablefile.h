#pragma once

#include <QSaveFile>
#include <QString>

// Replacing a file or folder on the disk: the new copy is made beside the old
// one, its data is forced onto the disk, and only then does it take the old
// one's name. A power cut at any moment leaves one whole copy under the name,
// never an empty or half-written one. The functions return the empty text
// when they succeed, else what failed and why (see writeFailure).

// Forces a file's data, or a folder's entries, onto the disk.
QString flushToDisk(const QString &path);

// flushToDisk for every file and folder below `folder`, and for the folder.
QString flushTree(const QString &folder);

// Puts the whole file or folder `from` in the place of `to`: `from` is
// flushed (a folder with all it holds), renamed, and the folder holding the
// name flushed. When `to` is a folder that exists, the two change places (in
// one step where the file system can) and `from` then holds the earlier
// folder, for the caller to remove.
QString replaceWith(const QString &from, const QString &to);

// Writes all of `data`. A write cut short (the disk filled part-way) is
// tried again for the rest, so that it fails and `file` holds the reason; a
// short write is never taken as done. False when it failed.
bool writeAll(QFileDevice &file, const QByteArray &data);

// A file written whole beside its name and put in its place (QSaveFile,
// which flushes the new file's data before the rename), with the folder
// flushed after. The first failure is kept with its reason, and writes after
// it do nothing, so that a short write is never taken as done.
class SaveFile
{
  public:
    explicit SaveFile(const QString &path);
    bool open();
    void write(const QByteArray &data);
    // Puts the file in its place: the empty text, or what failed and why
    // (any file at the name then stays as it was).
    QString commit();
    QString failure() const { return m_failure; }

  private:
    void fail();

    QSaveFile m_file;
    QString m_failure;
};

// What the user reads when writing `path` failed with the system's error
// number `error`, or as `file` reports it: a full disk is told as such, any
// other failure by the system's reason; the file is named either way.
QString writeFailure(const QString &path, int error);
QString writeFailure(const QString &path, const QFileDevice &file);
// The same, where only a reason in words is known.
QString writeFailure(const QString &path, const QString &reason);

// Raises the run time's "Path/File access error" with what failed (a text
// as above, or why a file could not be read) after its words.
[[noreturn]] void raiseFileAccessError(const QString &failure, const QString &source = {});
