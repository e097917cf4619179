#include "engine/clslistmgr.h"

#include "common/generalprocedures.h"
#include "common/programfolders.h"
#include "common/stores/deliveryoptionsstore.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/messagestore.h"
#include "common/stringfunctions.h"
#include "platform/db/criteria.h"
#include "platform/db/jeterrors.h"
#include "platform/vberror.h"

#include <QFileInfo>

#include <cstdlib>

namespace {

// "[EAddress] IN (?, ...)" for this many keys.
QString addressIn(qsizetype keys)
{
    QStringList marks(keys, QStringLiteral("?"));
    return QStringLiteral("[EAddress] IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// Runs one step of the filtered selection: a missing column passes silently,
// any other error is told; either way the next step runs.
template <typename Step> void clsListMgr::filteredStep(Step step)
{
    try {
        step();
    } catch (const VbError &e) {
        if (e.number() != JetErr::ItemNotFound)
            tell({EngineNotice::SelectionStepFailed, e.description(), e.number()});
    }
}

bool clsListMgr::InitMailingDBSupport()
{
    OpenPlenvoxDB();
    const bool selected = OpenListFiltered();
    GetMessageParams();
    return selected;
}

void clsListMgr::EndMailingDBSupport()
{
    CloseListDatabase();
    ClosePlenvoxDB();
}

void clsListMgr::OpenPlenvoxDB()
{
    ClosePlenvoxDB(); // a failed open leaves none behind
    m_systemDb = OpenSystemDatabase();
}

void clsListMgr::ClosePlenvoxDB()
{
    try {
        m_systemDb.close();
    } catch (const VbError &) {
        // Closing is best effort; the handle is let go either way.
    }
}

void clsListMgr::CloseListDatabase()
{
    m_selection.clear();
    m_listKeys.clear();
    m_selectionRowids.clear();
    m_current = -1;
    m_currentRow.reset();
    try {
        m_listDb.close();
    } catch (const VbError &) {
        // Closing is best effort; the handle is let go either way.
    }
    m_listFilePath.clear();
    m_sendingLock.unlock(); // once the list is let go
    m_mailingLock.unlock();
}

void clsListMgr::tell(const EngineNotice &notice) const
{
    if (m_notices)
        m_notices(notice);
}

void clsListMgr::logError(const QString &location, const VbError &error) const
{
    if (m_errorLog)
        m_errorLog->logEngineError(location, error.number(), error.description());
}

QString clsListMgr::listFilePathFor(const QString &listName)
{
    const std::optional<QString> listPath = ListRegistryStore(m_systemDb).listPath(listName);
    if (!listPath) {
        tell({EngineNotice::ListNotRegistered, listName});
        return {};
    }
    return ListFolder() + *listPath;
}

// One mailing at a time is sent to a list file, whichever program sends it
// and by whichever name: two at once would each send to every address not
// yet marked. Another mailing's send may be waited for; the same mailing's
// never is, for it would go out twice, and the refusal names this mailing,
// not another. A file that cannot even be read holds nothing back here: its
// opening tells why. A wait given up (its mailing was stopped) is not told
// as a list being sent: whoever stopped it says why.
bool clsListMgr::lockListFile()
{
    const QString mailingLockPath =
        QFileInfo(SystemDatabasePath()).absolutePath() + QStringLiteral("/sending-%1.lock").arg(m_mailEventId);
    if (m_mailingLock.tryLock(mailingLockPath, true) == ProcessFileLock::Held) {
        tell({EngineNotice::MailingBeingSent, m_addrListName, m_mailEventId});
        return false;
    }
    for (bool first = true;; first = false) {
        if (m_sendingLock.tryLock(m_listFilePath) != ProcessFileLock::Held)
            return true;
        if (!m_listWait)
            break;
        if (!m_listWait(first)) {
            m_mailingLock.unlock();
            return false;
        }
    }
    m_mailingLock.unlock();
    tell({EngineNotice::ListBeingSent, m_addrListName});
    return false;
}

QString clsListMgr::selectionSql(const QString &condition) const
{
    QStringList conditions;
    if (!condition.isEmpty())
        conditions.append(QLatin1Char('(') + condition + QLatin1Char(')'));
    // Only together with the limit, as the delivery options have always worked.
    if (m_options.bSendInBlocks && m_options.bIfNotYetFlagged)
        conditions.append(QStringLiteral("([Sent] <> ?1 OR [Sent] IS NULL)"));
    QString sql = QStringLiteral("SELECT _rowid_, [EAddress] FROM [AddressList]");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY [EAddress]");
    if (m_options.bSendInBlocks)
        sql += QStringLiteral(" LIMIT ") + QString::number(qMax(0, m_options.SendBlockSize));
    return sql;
}

bool clsListMgr::readSelection(const QString &sql, bool criteria)
{
    const QVariantList params = m_options.bSendInBlocks && m_options.bIfNotYetFlagged
                                    ? QVariantList{m_options.SentFlagToCheck}
                                    : QVariantList{};
    Recordset rs = m_listDb.openRecordset(sql, params, criteria ? RecordsetOption::Criteria : RecordsetOption::Trusted);
    m_selection.clear();
    m_selectionRowids.clear();
    m_selection.reserve(rs.recordCount());
    m_selectionRowids.reserve(rs.recordCount());
    for (; !rs.eof(); rs.moveNext()) {
        m_selectionRowids.append(rs.value(0).toLongLong());
        m_selection.append(NullToString(rs.value(1)));
    }
    m_current = -1;
    m_currentRow.reset();
    return !m_selection.isEmpty();
}

bool clsListMgr::OpenList()
{
    CloseListDatabase(); // one list manager serves every mailing of the run
    m_listFilePath = listFilePathFor(m_addrListName);
    if (m_listFilePath.isEmpty())
        return false;
    if (!QFileInfo(m_listFilePath).isFile()) {
        tell({EngineNotice::ListFileMissing, m_listFilePath});
        return false;
    }
    if (!lockListFile())
        return false;
    m_listDb = Database::open(m_listFilePath);
    if (readSelection(selectionSql(QString()), false))
        return true;
    // Every address already marked: the walk finds no first address and the
    // program offers to change the mark.
    if (m_options.bSendInBlocks && m_options.bIfNotYetFlagged &&
        m_listDb.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM [AddressList])")).toBool())
        return true;
    tell({EngineNotice::ListWithoutAddresses});
    return false;
}

bool clsListMgr::OpenListFiltered()
{
    // A failed step below must not leave the criterion or the sent marks on
    // the list of an earlier mailing.
    CloseListDatabase();
    m_selectionFailure.clear();
    // A set stored before its wizard refused 0 would select nobody: the
    // delivery options are at fault, not the list.
    if (m_options.bSendInBlocks && m_options.SendBlockSize < 1) {
        tell({EngineNotice::SendToFirstNone});
        return false;
    }
    QString filter;
    filteredStep([&] {
        const std::optional<QString> stored = DeliveryOptionsStore(m_systemDb).selectionFilter(m_mailOptionsName);
        if (!stored)
            raiseJetError(JetErr::NoCurrentRecord);
        filter = *stored;
    });
    if (filter.isEmpty()) {
        bool selected = false;
        filteredStep([&] { selected = OpenList(); });
        return selected;
    }

    filteredStep([&] { m_listFilePath = listFilePathFor(m_addrListName); });
    if (!m_listFilePath.isEmpty()) // a list that is not registered has no file to open
        filteredStep([&] { m_listDb = Database::open(m_listFilePath); });
    if (m_listFilePath.isEmpty()) // not registered: told above
        return false;
    if (m_listDb.isOpen() && !lockListFile())
        return false;
    bool selected = false;
    bool stopped = false;
    // A list that did not open selects nothing; its failure was shown above.
    if (m_listDb.isOpen()) {
        try {
            m_listDb.setCriteriaLimits(m_criteriaLimits);
            // The criterion is one condition of its own: it cannot reach past
            // its parentheses to the not-yet-marked rule or the rest of the
            // statement.
            selected = readSelection(selectionSql(criterionCondition(filter)), true);
        } catch (const VbError &e) {
            selected = false; // a criterion the database rejects selects nothing
            m_selectionFailure = e.description();
            stopped = e.number() == JetErr::OperationCanceled || e.number() == JetErr::QueryTimeout;
        }
    }
    if (stopped)
        tell({EngineNotice::SelectionUnfinished, m_selectionFailure});
    else if (!selected)
        tell({EngineNotice::NoMatchingAddresses});
    return selected;
}

QString clsListMgr::takeAddress(qsizetype index)
{
    const QString &stored = m_selection.at(index);
    const QString address = mailboxAddress(stored);
    for (const QString &form : {address, asciiDomainAddress(address)}) {
        if (form != stored && !form.isEmpty() && !m_listKeys.contains(form, stored))
            m_listKeys.insert(form, stored);
    }
    return address;
}

QVariantList clsListMgr::listKeys(const QString &address) const
{
    QVariantList keys{address};
    for (auto it = m_listKeys.constFind(address); it != m_listKeys.cend() && it.key() == address; ++it)
        keys.append(it.value());
    return keys;
}

QString clsListMgr::GetFirstAddr()
{
    if (m_selection.isEmpty())
        return kEndOfList;
    m_current = 0;
    m_currentRow.reset();
    return takeAddress(m_current);
}

QString clsListMgr::GetNextAddr()
{
    m_currentRow.reset();
    if (m_current < 0 || m_current + 1 >= m_selection.size()) {
        m_current = m_selection.size();
        return kEndOfList;
    }
    return takeAddress(++m_current);
}

bool clsListMgr::selectedRowStands() const
{
    return !m_listDb
                .firstRow(QStringLiteral("SELECT 1 FROM [AddressList] WHERE _rowid_ = ? AND [EAddress] = ?"),
                          {currentRowid(), m_selection.at(m_current)})
                .values.isEmpty();
}

const FieldRecord &clsListMgr::currentRecipient() const
{
    if (m_currentRow)
        return *m_currentRow;
    if (m_current < 0 || m_current >= m_selection.size())
        return m_currentRow.emplace();
    const QString &address = m_selection.at(m_current);
    // Read once per recipient, by the row's key: a list without a key on
    // EAddress is not scanned for every recipient.
    DbRow row = m_listDb.firstRow(QStringLiteral("SELECT * FROM [AddressList] WHERE _rowid_ = ? AND [EAddress] = ?"),
                                  {currentRowid(), address});
    if (row.values.isEmpty()) // gone or readdressed: another row may hold the address
        row = m_listDb.firstRow(QStringLiteral("SELECT * FROM [AddressList] WHERE [EAddress] = ?"), {address});
    return m_currentRow.emplace(recordOf(row));
}

bool clsListMgr::currentRecipientListed() const
{
    return !currentRecipient().isEmpty();
}

bool clsListMgr::stillListed(const QString &address) const
{
    const QVariantList keys = listKeys(address);
    // The row the walk is at, read by its key: a list without a key on
    // EAddress is not scanned for every recipient.
    if (m_current >= 0 && m_current < m_selection.size() && keys.contains(m_selection.at(m_current)) &&
        selectedRowStands())
        return true;
    return m_listDb
        .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM [AddressList] WHERE ") + addressIn(keys.size()) +
                    QLatin1Char(')'),
                keys)
        .toBool();
}

bool clsListMgr::UpdateSuccessfulSentFlag(QString &sEAddr)
{
    sEAddr = trimBlanks(sEAddr);
    const QString address = mailboxAddress(sEAddr);
    try {
        // One statement, committed at once: a crash never loses a mark.
        const QVariantList keys = listKeys(address);
        m_listDb.execute(QStringLiteral("UPDATE [AddressList] SET [Sent] = ? WHERE ") + addressIn(keys.size()),
                         QVariantList{m_options.SentFlag} + keys);
        return true;
    } catch (const VbError &e) {
        logError(QStringLiteral("UpdateSuccessfulSentFlag in SendMDBList"), e);
        return false;
    }
}

bool clsListMgr::flushSentMarks()
{
    if (!m_listDb.isOpen())
        return true;
    try {
        m_listDb.flushCommitted();
        return true;
    } catch (const VbError &e) {
        logError(QStringLiteral("flushSentMarks in SendMDBList"), e);
        return false;
    }
}

QStringList clsListMgr::listColumns() const
{
    try {
        Recordset rs = m_listDb.openRecordset(QStringLiteral("SELECT * FROM [AddressList] LIMIT 1"));
        return rs.eof() ? QStringList() : rs.fieldNames();
    } catch (const VbError &) {
        return {};
    }
}

void clsListMgr::GetMessageParams()
{
    m_message.reset();
    const std::optional<DbRow> row = MessageStore(m_systemDb).find(m_msgName);
    if (m_msgName.isEmpty())
        tell({EngineNotice::MessageNameBlank});
    if (!row) {
        tell({EngineNotice::MessageNotFound, m_msgName});
        return;
    }
    m_message = recordOf(*row);
}

const FieldRecord &clsListMgr::CurMessageRS() const
{
    if (!m_message)
        raiseJetError(JetErr::NoCurrentRecord);
    return *m_message;
}

QString clsListMgr::GetGroupToAddress() const
{
    return GetFieldText(CurMessageRS(), QStringLiteral("GroupAddress"));
}

QString clsListMgr::GetPersonalName(const GreetingSettings &aGreeting) const
{
    return BuildGreetingText(currentRecipient(), aGreeting, false);
}
