// The extraction target writer: the address extraction hands over one found
// address at a time, and the writer keeps one target list open for it.

#include "listdb/datatank.h"

#include "platform/timescale.h"
#include "platform/vberror.h"

namespace {

constexpr int kLongestValue = 254;
// Rows are committed in batches: a commit for every row kept a large
// extraction waiting on the disk. Ending the target commits the rest.
constexpr int kRowsPerCommit = 500;

void cut(QString &value)
{
    if (value.size() > kLongestValue)
        value.truncate(kLongestValue);
}

void commitRows(Database &target)
{
    if (target.isOpen() && target.transactionDepth() > 0)
        target.commitTrans();
}

} // namespace

int DataTank::CommitTargetRecord(QString &EmAddr, QString &mFN, QString &mLN, QString &gCatVal1, QString &mThisDate,
                                 QString &gCatVal2, QString &sendstatus, const QString &Cmd)
{
    if (Cmd == QLatin1String("KILL") || Cmd == QLatin1String("CLOSE")) {
        try {
            commitRows(m_target);
            m_target.close();
        } catch (const VbError &) {
            // Closing is best effort; the handle is let go either way.
        }
        return 0;
    }
    if (Cmd == QLatin1String("INIT") || NewTargetPending || !m_target.isOpen()) {
        commitRows(m_target);
        m_extractionTarget = CreateBlankDatabase();
        m_target = Database::open(m_extractionTarget);
        m_target.beginTrans();
        TargetRecordCount = 0;
    }
    if (mFN == QLatin1String("not_found"))
        mFN.clear();
    int result = 0;
    if (EmAddr.size() < 255) {
        for (QString *value : {&mFN, &mLN, &gCatVal1, &mThisDate, &gCatVal2, &sendstatus})
            cut(*value);
        // A repeated address is the common refusal of an extraction: it is
        // told by the row count, without raising and catching an error.
        try {
            const int added = m_target.execute(
                QStringLiteral("INSERT OR IGNORE INTO \"AddressList\" (\"EAddress\", \"FirstName\", \"LastName\", "
                               "\"Keyword2\", \"Date\", \"Keyword1\", \"Sent\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                {EmAddr, mFN, mLN, gCatVal1, mThisDate, gCatVal2, sendstatus});
            if (added == 0)
                result = 2;
        } catch (const VbError &) {
            result = 2;
        }
    }
    if (++TargetRecordCount % kRowsPerCommit == 0) {
        m_target.commitTrans();
        m_target.beginTrans();
    }
    if (TargetRecordCount % 50 != 0)
        DoEventsAtIntervals();
    return result;
}

bool DataTank::GetTargetRecord(const QString &EmAddr)
{
    m_target.scalar(QStringLiteral("SELECT \"EAddress\" FROM \"AddressList\" WHERE \"EAddress\" = ?1"), {EmAddr});
    return true;
}
