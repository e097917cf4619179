#pragma once

#include "engine/engineerrorlog.h"
#include "engine/enginenotice.h"
#include "engine/fieldrecord.h"
#include "engine/greeting.h"

#include "platform/db/database.h"
#include "platform/processfilelock.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class VbError;

// The text the list manager returns when the selection holds no further address.
inline const QString kEndOfList = QStringLiteral("*EOF*");

// What the delivery options say about which addresses a mailing selects
// and how a sent address is marked.
struct ListSelectionOptions
{
    bool bSendInBlocks = false;    // only the first SendBlockSize addresses
    bool bIfNotYetFlagged = false; // only those not marked (with bSendInBlocks)
    qint32 SendBlockSize = 0;
    QString SentFlagToCheck; // the mark that counts as sent
    QString SentFlag;        // the mark written into Sent
};

// The data access of one mailing: its names and number, its selection of
// list addresses walked one at a time, the sent marks, and its message row.
// The selection holds only the addresses (in address order); each
// recipient's row is read when it is needed, so memory grows with the list
// only by its keys.
class clsListMgr
{
  public:
    clsListMgr() = default;
    clsListMgr(const clsListMgr &) = delete;
    clsListMgr &operator=(const clsListMgr &) = delete;

    // Names and numbers of the mailing, assigned before the start.
    QString AddrListName() const { return m_addrListName; }
    void setAddrListName(const QString &name) { m_addrListName = name; }
    QString MsgName() const { return m_msgName; }
    void setMsgName(const QString &name) { m_msgName = name; }
    QString MailOptionsName() const { return m_mailOptionsName; }
    void setMailOptionsName(const QString &name) { m_mailOptionsName = name; }
    QString Plenvox() const { return m_plenvox; }
    void setPlenvox(const QString &name) { m_plenvox = name; }
    qint32 MailEventID() const { return m_mailEventId; }
    void setMailEventID(qint32 id) { m_mailEventId = id; }

    // The selection and marking rules of the mailing's delivery options, set
    // by the engine at the start.
    void setSelectionOptions(const ListSelectionOptions &options) { m_options = options; }

    // Limits on the selection criterion while it runs (the user's Stop, the
    // unattended sender's deadline), set by the engine at the start.
    void setCriteriaLimits(const CriteriaLimits &limits) { m_criteriaLimits = limits; }
    // Why the last selection selected nothing when its criterion was refused
    // or stopped; empty otherwise.
    const QString &selectionFailure() const { return m_selectionFailure; }

    // How a list file that another mailing is being sent to is waited for:
    // each call waits a moment (first: the first call of this start) and
    // answers false to give up (the mailing was stopped: the start ends
    // without a notice). None: such a list is refused at once.
    void setListWait(std::function<bool(bool first)> waitAMoment) { m_listWait = std::move(waitAMoment); }

    // Opens the system database, selects the mailing's addresses and opens
    // its message row. False (after a notice) stops the mailing; so does a
    // list file that another mailing, in this program or another, is being
    // sent to (unless waited for), and this mailing being sent by another
    // program now: the list and the mailing are held until
    // EndMailingDBSupport.
    bool InitMailingDBSupport();
    void EndMailingDBSupport();
    bool systemDatabaseOpen() const { return m_systemDb.isOpen(); }

    // Where the failures a mailing steps over are recorded (the running
    // engine); none: they are dropped.
    void setErrorLog(EngineErrorLog *log) { m_errorLog = log; }
    EngineErrorLog *errorLog() const { return m_errorLog; }
    // Where what the user must be told at the start goes (a missing list or
    // message, an empty selection); none: it is dropped.
    void setNotices(EngineNotices notices) { m_notices = std::move(notices); }

    // The first and next address of the selection, or "*EOF*" at its end,
    // as it is checked and sent: without the blanks and angle brackets the
    // list may hold around it (mailboxAddress).
    QString GetFirstAddr();
    QString GetNextAddr();
    // The current recipient's row of the list (empty when it is gone), read
    // once per position. A database error is raised, and read again next time.
    const FieldRecord &currentRecipient() const;
    // Whether the current recipient's row is still in the list under the
    // address it was selected by (a row deleted or readdressed since is not);
    // a database error is raised, never taken for a row that has gone.
    bool currentRecipientListed() const;
    // Whether a row of the list still holds the address. An address handed
    // out by the walk, in the form it was handed out or with its domain in
    // ASCII form, names the rows it was read from; the row the walk is at is
    // read by its key first. A database error is raised.
    bool stillListed(const QString &address) const;
    // Marks the address as sent; trims it in place and takes it out of "<" ">".
    // The row is found as by stillListed. The mark is committed at once.
    // False when it could not be written (the failure is logged).
    bool UpdateSuccessfulSentFlag(QString &sEAddr);
    // Puts the marks written so far on the disk, before a run's record
    // counts them: one wait for the disk per run, none per mark. False when
    // the disk could not be reached (the failure is logged).
    bool flushSentMarks();

    // The list's columns, as merge fields may name them (none for a list
    // without rows).
    QStringList listColumns() const;
    // The addresses selected, in the order they are walked.
    const QStringList &selection() const { return m_selection; }

    // The message row; readers raise 3021 when no row was found.
    const FieldRecord &CurMessageRS() const;
    QString GetGroupToAddress() const;
    // The current recipient's display name, or the empty text.
    QString GetPersonalName(const GreetingSettings &aGreeting) const;

  private:
    // Raises the failure when the system database cannot be opened.
    void OpenPlenvoxDB();
    void ClosePlenvoxDB();
    bool OpenList();
    bool OpenListFiltered();
    void GetMessageParams();
    QString listFilePathFor(const QString &listName);
    QString selectionSql(const QString &condition) const;
    bool readSelection(const QString &sql, bool criteria);
    void CloseListDatabase();
    bool lockListFile();
    // The key of the current position's row, as selected.
    qint64 currentRowid() const { return m_selectionRowids.at(m_current); }
    // Whether the row selected at the current position still holds the
    // address it was selected by, read by its key.
    bool selectedRowStands() const;
    void logError(const QString &location, const VbError &error) const;
    void tell(const EngineNotice &notice) const;
    template <typename Step> void filteredStep(Step step);
    QString takeAddress(qsizetype index);
    // The list's texts of an address handed out: itself and the texts it was
    // taken from, as a parameter list for "[EAddress] IN (...)".
    QVariantList listKeys(const QString &address) const;

    QString m_addrListName;
    QString m_msgName;
    QString m_mailOptionsName;
    QString m_plenvox;
    qint32 m_mailEventId = 0;
    ListSelectionOptions m_options;
    CriteriaLimits m_criteriaLimits;
    QString m_selectionFailure;
    EngineErrorLog *m_errorLog = nullptr;
    EngineNotices m_notices;

    Database m_systemDb;
    mutable Database m_listDb; // read by the const readers of the current row
    QString m_listFilePath;
    ProcessFileLock m_sendingLock; // held while the list is being sent
    ProcessFileLock m_mailingLock; // held while this mailing is being sent
    std::function<bool(bool)> m_listWait;
    QStringList m_selection;
    // The list's texts of each address handed out in another form: two rows
    // ("<a@b.cc>" and "a@b.cc") are one mailbox.
    QMultiHash<QString, QString> m_listKeys;
    QList<qint64> m_selectionRowids; // each selected address's row
    qsizetype m_current = -1;
    mutable std::optional<FieldRecord> m_currentRow;
    std::optional<FieldRecord> m_message;
};
