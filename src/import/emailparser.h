#pragma once

#include "import/emailsrcfileobj.h"
#include "import/namerules.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class ExtractionTarget;
class ExtractionWizard;
class FileObject;

// The stop request of a running extraction: set by the wizard's Interrupt
// button, read by the scanner between lines.
extern bool gbExtractInterrupt;

// The file scanner of the address extraction: reads one source file line by
// line, picks the lines its type and search option say, finds the e-mail
// address in each, guesses its owner's names (asking the user about doubtful
// cases when asking is on) and stores every address as a row of the new
// list through the extraction's target list it is given. Text comparisons
// ignore letter case. Positions are 1-based.
class EmailParser : public QObject
{
    Q_OBJECT

  public:
    explicit EmailParser(ExtractionTarget &target, QObject *parent = nullptr);

    // Whether doubtful names are put to the user; True after creation.
    void AskIfAmbigous(bool ask) { m_askIfAmbiguous = ask; }
    // The wizard whose progress labels and name option the scan uses; none:
    // no labels, names guessed.
    void setWizard(ExtractionWizard *wizard) { m_wizard = wizard; }
    // The keywords stored with every row (the settings KeyCategoryVal1 and
    // KeyCategoryVal2).
    void setCategoryValues(const QString &keyword1, const QString &keyword2);

    // Scans the file the reader names (its Filename set by the caller) and
    // returns the number of candidate addresses met. Raises the target
    // list's errors to the caller; the rows stored so far stay.
    qint32 FileEmailAddressesToISAM2(FileObject &f1, const EmailSrcFileObj &SrcFile);
    // Finds and stores the first address at or after p. On return p is 0
    // when no usable "@" was found or the line is a Message-Id line, else
    // just past the candidate; isDup is the store's result (0 stored, 2 in
    // the list already), unchanged when nothing was stored.
    QString parseEmailAddress(const QString &t, qint32 &p, qint16 &isDup);
    // Splits a line of comma-separated addresses into mList (from index 1)
    // and parses each piece; the number of candidates the pieces held.
    qint32 getMultipleAddress(const QString &Text, QStringList &mList);

    void SetFLName(const QString &fn, const QString &ln);
    // How the name rules read a line of a file of this type: letter case
    // ignored; quoted comma-separated records only in text files.
    static NameRuleStyle nameStyle(const QString &sourceFileType);

    // How far the scan of the current (or last) file got: the lines read,
    // and the mailbox messages begun (a "From " line at the start or after
    // a blank line).
    qint32 linesRead() const { return m_linesRead; }
    qint32 messagesBegun() const { return m_messagesBegun; }

  signals:
    // Every tenth line read: the lines read of the current file.
    void FileLineRead(qint32 count);

  private:
    enum class Mode { EveryLine, AllAddresses, HeaderLines, None };

    static Mode modeOf(const EmailSrcFileObj &file);
    static QStringList chosenHeaderWords(const EmailSrcFileObj &file);
    static bool selected(const QString &line, const QStringList &words);
    static void ReformatPmmFile(const QString &source, const QString &copy);

    // A line read: spaces trimmed; `folded` when it began with a blank or a
    // TAB right after the line before, continuing that header line;
    // `continued` when it is a further piece of a line too long to be read
    // at once.
    struct Line
    {
        QString text;
        bool folded = false;
        bool continued = false;
    };
    // A piece of a line as the file holds it: all of the line, or as much of
    // a long one as is read at once. `continued` when it goes on from the
    // piece before; `beginsMessage` when it is the From line of a mailbox's
    // next message.
    struct Piece
    {
        QByteArray bytes;
        bool fileStart = false;
        bool continued = false;
        bool beginsMessage = false;
    };
    // The next piece, counting the lines read; nothing at the end.
    std::optional<Piece> readPiece(FileObject &f1);
    // The next line, or piece of a long line, that is not blank; nothing at
    // the end. A text file's lines are read as the file holds them; a
    // mailbox's as a mail reader shows its messages: a message's From line,
    // each entity's header fields unfolded, and each text part's lines
    // decoded from its transfer encoding and character set, so that an
    // address is read whole across a quoted-printable soft line break and
    // inside a base64 part. The rest of a message too large to hold is read
    // on as the file holds it.
    std::optional<Line> ReadNextLine(FileObject &f1);
    // Reads on to the next lines and queues them.
    void readFileLine(FileObject &f1);
    void readMessage(FileObject &f1);
    void queueMessage(const QByteArray &bytes);
    void queuePiece(const Piece &piece);
    void queueLine(const QString &text, bool continued = false);
    // A header line with the lines folded under it; on return `next` is the
    // line after them.
    QString unfoldedHeader(FileObject &f1, const Line &first, std::optional<Line> &next);
    qint32 scanEveryLine(FileObject &f1);
    qint32 scanHeaderLines(FileObject &f1, const QStringList &words);
    qint32 parseEvery(const QString &text);
    qint32 parseLine(const QString &line);
    void store(const QString &address, qint16 &isDup);
    void applyGuess(const NameGuess &guess, const QString &address);
    void showCounter1();
    bool beginsMessage(const QByteArray &rawLine);

    ExtractionTarget &m_target;
    bool m_askIfAmbiguous = true;
    QString m_sourceFileType;
    QString m_firstName;
    QString m_lastName;
    ExtractionWizard *m_wizard = nullptr;
    QString m_keyword1;
    QString m_keyword2;
    QString m_dateText;
    qint32 m_linesRead = 0;
    qint32 m_messagesBegun = 0;
    bool m_afterBlankLine = true;
    bool m_midLine = false; // the last piece read did not end its line
    // The mailbox's lines as a mail reader shows them (a text file's as
    // they stand), queued a message at a time.
    bool m_readsMessages = false;
    bool m_fileEnded = false;
    QByteArray m_held; // the message read so far
    bool m_heldTooLarge = false;
    QList<Line> m_queued;
    qsizetype m_nextQueued = 0;
    bool m_queuedAfterBlank = true;
};
