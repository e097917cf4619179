#pragma once

#include "common/filenameobject.h"
#include "platform/filestamp.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

// One file of the file system, opened in one of the modes "input", "output",
// "append" or "binary" and read line by line, counting the bytes read. The
// name and the open dialog are those of a FileNameObject the object keeps.
// Text read is UTF-8 when valid, else Windows-1252.
class FileObject
{
  public:
    FileObject() = default;
    ~FileObject();
    FileObject(const FileObject &) = delete;
    FileObject &operator=(const FileObject &) = delete;

    // The line reader's end marker.
    static QString EndOfFile() { return QStringLiteral("##EOF##"); }

    // Opens fName (or Filename when empty) in the current mode: the file's
    // number, or 0 when nothing was opened (an empty file in "input" counts
    // as not opened). Never raises.
    int OpenFile(const QString &fName = {});
    void closefile();
    int FileNumber() const { return m_fileNumber; }

    // The next line (ended by CR LF, LF or CR), or EndOfFile() at the end;
    // an empty text when no file is open. Reaching the end of a file that
    // another program changed since it was opened raises (changedWhileRead).
    QString Readline();
    // As Readline, but a line longer than `maxBytes` comes in pieces of at
    // most that many bytes, each cut after a blank where the piece holds one
    // (else after a comma, semicolon, bracket or double quote, else between two
    // characters), so that a word is not cut in two where it can be helped.
    // PieceEndedLine tells whether the last piece was the end of its line.
    QString ReadPiece(qint64 maxBytes);
    // As ReadPiece, the bytes as they stand: a mail file's parts name their
    // own character sets. Nothing at the end of the file or when no file is
    // open.
    std::optional<QByteArray> ReadRawPiece(qint64 maxBytes);
    // A line's text as ReadPiece gives it: UTF-8 when valid, else
    // Windows-1252; at the file's start a byte-order mark decides.
    static QString decodedLine(QByteArrayView line, bool fileStart);
    bool PieceEndedLine() const { return m_pieceEndedLine; }

    QString Filename() const;
    void Filename(const QString &fn);
    QString GetExistingFileName(const QString &DialogTitle = {}, const QString &Filter = {});
    void UserFilePath(const QString &fp);

    void Mode(const QString &m);
    qint64 BytesRead() const { return m_bytesRead; }

  private:
    FileNameObject &names() const;
    bool openInMode(const QString &name);
    QByteArray readRawLine(qint64 maxBytes = 0);
    // A file read to its end must be the one that was opened, unchanged.
    void checkUnchangedAtEnd() const;

    mutable std::unique_ptr<FileNameObject> m_names;
    QFile m_file;
    // A file opened to be read: its reading raises at the end when another
    // program changed it meanwhile (a line cut short is never handed on).
    std::optional<FileReadWatch> m_watch;
    int m_fileNumber = 0;
    qint64 m_bytesRead = 0;
    bool m_pieceEndedLine = true;
    QString m_mode;
};
