#include "listdb/extractiontarget.h"

#include "common/generalprocedures.h"
#include "listdb/listdatabase.h"
#include "platform/db/mailboxkeyfunction.h"
#include "platform/timescale.h"
#include "platform/usercharacters.h"
#include "platform/vberror.h"

namespace {

constexpr int kLongestValue = 254;
// Rows are committed in batches: a commit for every row kept a large
// extraction waiting on the disk. Ending the target commits the rest.
constexpr int kRowsPerCommit = 500;

// Whole characters as the user sees them: never half of an emoji.
void cut(QString &value)
{
    value.truncate(userCharactersLength(value, kLongestValue));
}

void commitRows(Database &target)
{
    if (target.isOpen() && target.transactionDepth() > 0)
        target.commitTrans();
}

// An address met again with names where its row has none takes them: an
// mbox's "From " line names the sender before the From: field gives the
// name. The row is found by the list's key, or for a mailbox met in
// another form by the mailbox key.
void addMissingNames(Database &target, const QString &address, bool otherForm, const QString &first,
                     const QString &last)
{
    if (first.isEmpty() && last.isEmpty())
        return;
    const QString row = otherForm ? QLatin1String(MailboxKeyFunction) + QStringLiteral("(\"EAddress\") = ?1")
                                  : QStringLiteral("\"EAddress\" = ?1");
    target.execute(QStringLiteral("UPDATE \"AddressList\" SET \"FirstName\" = ?2, \"LastName\" = ?3 WHERE ") + row +
                       QStringLiteral(" AND coalesce(\"FirstName\", '') = '' AND coalesce(\"LastName\", '') = ''"),
                   {otherForm ? mailboxKey(address) : address, first, last});
}

} // namespace

ExtractionTarget::~ExtractionTarget()
{
    end();
}

void ExtractionTarget::end()
{
    try {
        commitRows(m_target);
        m_target.close();
    } catch (const VbError &) {
        // Closing is best effort; the handle is let go either way.
    }
}

void ExtractionTarget::discard()
{
    if (m_target.isOpen() && m_target.transactionDepth() > 0) {
        try {
            m_target.rollback();
        } catch (const VbError &) {
            // The file goes all the same.
        }
    }
    m_target.close();
    if (!m_path.isEmpty())
        Database::removeFile(m_path);
    m_path.clear();
    m_found = {.counted = ImportRowsAccount::Counted::FoundAddresses};
}

void ExtractionTarget::begin()
{
    commitRows(m_target);
    m_path = ListEngine::CreateBlankDatabase();
    m_target = Database::open(m_path);
    m_target.beginTrans();
    m_found = {.counted = ImportRowsAccount::Counted::FoundAddresses};
    m_mailboxes = ListMailboxes(m_target);
}

int ExtractionTarget::CommitTargetRecord(QString &EmAddr, QString &mFN, QString &mLN, QString &gCatVal1,
                                         QString &mThisDate, QString &gCatVal2, QString &sendstatus, const QString &Cmd)
{
    if (Cmd == QLatin1String("KILL") || Cmd == QLatin1String("CLOSE")) {
        end();
        return 0;
    }
    if (Cmd == QLatin1String("INIT") || !m_target.isOpen())
        begin();
    if (mFN == QLatin1String("not_found"))
        mFN.clear();
    int result = 0;
    ++m_found.read;
    const QString address = mailboxAddress(EmAddr);
    if (address.size() >= 255) {
        m_found.refused.add(m_found.read);
    } else {
        for (QString *value : {&mFN, &mLN, &gCatVal1, &mThisDate, &gCatVal2, &sendstatus})
            cut(*value);
        // A repeated address is the common refusal of an extraction: it is
        // told by the row count, without raising and catching an error.
        try {
            const bool otherForm = m_mailboxes.repeats(address);
            if (otherForm ||
                m_target.execute(QStringLiteral("INSERT OR IGNORE INTO \"AddressList\" (\"EAddress\", \"FirstName\", "
                                                "\"LastName\", \"Keyword2\", \"Date\", \"Keyword1\", \"Sent\") VALUES "
                                                "(?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                                 {address, mFN, mLN, gCatVal1, mThisDate, gCatVal2, sendstatus}) == 0) {
                result = 2;
                m_found.repeated.add(m_found.read);
                addMissingNames(m_target, address, otherForm, mFN, mLN);
            }
        } catch (const VbError &) {
            result = 2;
            m_found.refused.add(m_found.read);
        }
    }
    if (m_found.read % kRowsPerCommit == 0) {
        m_target.commitTrans();
        m_target.beginTrans();
    }
    if (m_found.read % 50 != 0)
        DoEventsAtIntervals();
    return result;
}
