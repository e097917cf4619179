#pragma once

#include <QString>

// One full file name split into its name and extension, with the open
// dialog (asked through the prompt seam). Folders are cut at "/".
class FileNameObject
{
  public:
    QString FullFileName() const { return m_fullName; }
    // Stores fn trimmed and splits it into name and extension.
    void FullFileName(const QString &fn);

    // The open dialog: the chosen name (it becomes FullFileName), or an
    // empty text on Cancel. Empty arguments take the defaults.
    QString GetExistingFileName(const QString &DialogTitle = {}, const QString &Filter = {});

    // Name and extension, without folder.
    QString FileNameOnly() const;
    // The folder in which the dialog first opens; a blank path is ignored.
    void UserFilePath(const QString &fpath);

  private:
    QString m_fullName;
    QString m_name;
    QString m_extension;
    QString m_userPath;
    QString m_openFolder;
};
