#pragma once

#include "common/filenameobject.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// One file of the file system: opened in one of the modes "input", "output",
// "append" or "binary", read line by line (from the file, from a whole-file
// text, or from fixed-size segments), written line by line or as one text,
// with counters of bytes and lines. The name and
// the dialogs are those of a FileNameObject the object keeps.
// Text read is UTF-8 when valid, else Windows-1252; text written is UTF-8,
// lines ending with CR LF.
class FileObject
{
  public:
    FileObject();
    ~FileObject();
    FileObject(const FileObject &) = delete;
    FileObject &operator=(const FileObject &) = delete;

    // The line readers' end marker.
    static QString EndOfFile() { return QStringLiteral("##EOF##"); }

    void Initialize();
    // Opens fName (or Filename when empty) in the current mode: the file's
    // number, or 0 when nothing was opened (an empty file in "input" counts
    // as not opened). Never raises.
    int OpenFile(const QString &fName = {});
    void closefile();
    int FileNumber() const { return m_fileNumber; }

    // The next line (ended by CR LF, LF or CR), or EndOfFile() at the end;
    // an empty text when no file is open.
    QString Readline();
    // The next CR LF line of FileString (from StartChar when above 0).
    QString ReadTextLineFromFullFileString(qint64 &StartChar);
    // Reads the next n bytes (segmentSize when n < 1) as the current segment.
    qint64 ReadSegment(qint64 &n);
    // The next CR LF line of the current segment (from StartChar when above 0).
    QString ReadTextLineFromSegment(qint64 &StartChar);
    QString ReadFileIntoString(const QString &fName = {});
    void WriteTextLine(const QString &t);
    qint64 WriteStringArrayToFile(const QStringList &ar, const QString &fName, bool AppendMode, bool NoBlanks);
    // Lines into ar (from index 1 unless AppendMode); the count, or an
    // empty variant when the file cannot be read.
    QVariant ReadFileToStringArray(QStringList &ar, const QString &fName, bool AppendMode, bool NoBlanks);
    // Writes s as the whole file. False for an empty s (the file is left
    // empty); raises 95000 when writing fails.
    bool SaveStringToFile(const QString &s, const QString &fName = {});
    // Copies the file to fName, or to its own name with ".bak" in its folder.
    void CreateBackup(const QString &fName = {});

    QString Filename() const;
    void Filename(const QString &fn);
    QString Directory() const;
    QString suffix() const;
    QString FileNameOnly() const;
    QString GetExistingFileName(const QString &DialogTitle = {}, const QString &Filter = {});
    QString GetNewFileName(const QString &DialogTitle = {}, const QString &Filter = {},
                           bool SuppressDuplicateCheck = false);
    QString GetUniqueFileName(const QString &fn = {}, qint64 n = 0);
    bool IsFile(const QString &fn) const;
    QString ForwardSlashesOnly(const QString &fn) const;
    QString AddQuotes(const QString &fn) const;
    void UserFilePath(const QString &fp);

    QString Mode() const { return m_mode; }
    void Mode(const QString &m);
    QString Access() const { return m_access; }
    void Access(const QString &m);
    int RecordLength() const { return m_recordLength.toInt(); }
    void RecordLength(int rl);

    qint64 FileSize() const { return m_fileSize; }
    qint64 BytesRead() const { return m_bytesRead; }
    qint64 LinesRead() const { return m_linesRead; }
    qint64 LinesWritten() const { return m_linesWritten; }
    qint64 BytesRemaining() const { return m_bytesRemaining; }
    QString FileString() const { return m_fileString; }
    void FileString(const QString &s) { m_fileString = s; }
    bool EndOfSegment() const { return m_endOfSegment; }
    qint64 NumberOfFullSegments() const { return m_fullSegments; }
    qint64 LastSegmentSize() const { return m_lastSegmentSize; }
    qint64 Segmentnumber() const { return m_segmentNumber; }
    qint64 segmentSize() const { return m_segmentSize; }
    void segmentSize(qint64 ss);
    qint64 SizeOfLastSegment() const { return m_lastSegmentSize; }
    void SizeOfLastSegment(qint64 sls) { m_lastSegmentSize = sls; }

  private:
    FileNameObject &names() const;
    void reset();
    bool openInMode(const QString &name);
    void requireReadable() const;
    QByteArray readRawLine();

    mutable std::unique_ptr<FileNameObject> m_names;
    QFile m_file;
    int m_fileNumber = 0;
    qint64 m_bytesRead = 0;
    qint64 m_linesRead = 0;
    qint64 m_linesWritten = 0;
    QString m_mode;
    QString m_access;
    QString m_recordLength;
    qint64 m_fileSize = 0;
    QString m_fileString;
    qint64 m_stringPosition = 0;
    qint64 m_bytesRemaining = 0;
    qint64 m_segmentNumber = 0;
    qint64 m_segmentSize = 0;
    qint64 m_segmentPosition = 0;
    QByteArray m_segment;
    bool m_endOfSegment = false;
    qint64 m_fullSegments = 0;
    qint64 m_lastSegmentSize = 0;
};
