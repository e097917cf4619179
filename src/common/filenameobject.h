#pragma once

#include "platform/ui/prompt.h"

#include <QString>

// One full file name and its parts (folder, name, extension), with the file
// name helpers and the open and save dialogs (asked through the prompt
// seam). Folders are cut at "/".
class FileNameObject
{
  public:
    QString FullFileName() const { return m_fullName; }
    // Stores fn trimmed and splits it into folder, name and extension.
    void FullFileName(const QString &fn);

    // The open dialog: the chosen name (it becomes FullFileName), or an
    // empty text on Cancel. Empty arguments take the defaults.
    QString GetExistingFileName(const QString &DialogTitle = {}, const QString &Filter = {});
    // The save dialog; SuppressDuplicateCheck leaves out the question before
    // an existing file is replaced.
    QString GetNewFileName(const QString &DialogTitle = {}, const QString &Filter = {},
                           bool SuppressDuplicateCheck = false);

    // The extension of fn without its point; empty when it has none.
    static QString GetFileSuffix(const QString &fn);
    // The name of fn without folder and extension.
    static QString GetFileNameOnly(const QString &fn);
    // An unused name: filepath (the program folder when empty), fbase (cut to
    // four characters, "~kdw" when empty), a number of at least four digits
    // from seq (or the last one tried), and suffix (".tmp" when empty). The
    // arguments receive the values used.
    QString GetUniqueFileName(QString &fbase, qint64 &seq, QString &suffix, QString &filepath);
    // True when a normal file (not a folder, not hidden) of that name exists;
    // "*" and "?" in the name's last part are wildcards.
    static bool IsFile(const QString &Filename);
    // Splits at the last "/" and the last point: D the folder (left as passed
    // when there is no "/"), f the name, s the extension with its point (a
    // lone point when there is none; left as passed when f is empty).
    static void splitFullFileName(const QString &Filename, QString &D, QString &f, QString &s);

    QString FileDirectory() const;
    // Name and extension, without folder.
    QString FileNameOnly() const;
    QString suffix() const { return m_extension; }
    static QString ForwardSlashesOnly(const QString &fn);
    // fn trimmed, in double quotes when it holds a blank and no double quote.
    static QString AddQuotes(const QString &fn);
    static QString BackSlashesOnly(const QString &fn);
    // The folder in which the dialogs first open; a blank path is ignored.
    void UserFilePath(const QString &fpath);
    QString UserFilePath() const { return m_userPath; }

  private:
    static QString folderOf(const QString &fn);
    // Asks for a file; on OK remembers its folder in folder and takes its name.
    QString askForFile(const PromptRequest &request, QString &folder);

    QString m_fullName;
    QString m_folder;
    QString m_name;
    QString m_extension;
    QString m_userPath;
    QString m_openFolder;
    QString m_saveFolder;
    qint64 m_counter = 0;
};
