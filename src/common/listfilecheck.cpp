#include "common/listfilecheck.h"

#include "common/errorlog.h"
#include "common/listfile.h"
#include "common/mainwindowservices.h"
#include "common/programfolders.h"
#include "platform/db/database.h"
#include "platform/textcodec.h"
#include "platform/vberror.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <optional>

namespace {

const QString TempColumn = QStringLiteral("STSLTEMP");

// A value's text as the program writes it (fixed en-US forms).
QString textForm(const QVariant &value)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? english.toString(dt.date(), QStringLiteral("M/d/yyyy"))
                                        : english.toString(dt, QStringLiteral("M/d/yyyy h:mm:ss AP"));
    }
    case QMetaType::QDate:
        return english.toString(value.toDate(), QStringLiteral("M/d/yyyy"));
    case QMetaType::QTime:
        return english.toString(value.toTime(), QStringLiteral("h:mm:ss AP"));
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return decodeUtf8OrWindows1252(value.toByteArray());
    default:
        return value.toString();
    }
}

class ListCheck
{
  public:
    ListCheck(const QString &path, const QString &table, const QString &key)
        : m_path(path)
        , m_table(table)
        , m_key(key)
    {}

    qint32 run()
    {
        // The file is looked at first without writing: a list already in
        // shape, and a file that is not a list, keep their bytes.
        std::optional<TableDef> shape;
        try {
            const Database looked = Database::openToRead(m_path);
            shape = looked.tableDef(m_table);
        } catch (const VbError &error) {
            m_result = error.number();
            LogError(QStringLiteral("VerifyAddressList in mdlDatabaseUtils"), error.number(),
                     m_path + QStringLiteral(" is not a list and was left as it is: ") + error.description());
        }
        setStatusText(1, QStringLiteral("Verifying: ") + m_path);
        if (!shape || !needsMending(*shape) || !step([&] { m_db = Database::open(m_path); }))
            return m_result;
        convertColumns();
        for (const QString &column : StandardListColumns().mid(1)) // every list has its key
            step([&] {
                if (!m_db.tableDef(QStringLiteral("AddressList")).hasColumn(column))
                    m_db.addColumn(QStringLiteral("AddressList"), ColumnDef(column, dbText, 255));
            });
        applyRules();
        m_db.close();
        return m_result;
    }

  private:
    Database m_db;
    QString m_path;
    QString m_table;
    QString m_key;
    qint32 m_result = 0;

    // True when a column is not text or is a left-over, a standard column is
    // missing, or a column's rules are not those of a list.
    bool needsMending(const TableDef &def) const
    {
        for (const QString &column : StandardListColumns().mid(1)) {
            if (!def.hasColumn(column))
                return true;
        }
        for (const ColumnDef &column : def.columns) {
            const bool isKey = column.name == m_key;
            if (column.name == TempColumn || !column.isText() || column.allowZeroLength == isKey ||
                column.required != isKey)
                return true;
        }
        return false;
    }

    // A guarded step: a failure is noted and the check goes on.
    bool step(const std::function<void()> &work)
    {
        try {
            work();
            return true;
        } catch (const VbError &error) {
            m_result = error.number();
            return false;
        }
    }

    void convertColumns()
    {
        TableDef def;
        if (!step([&] { def = m_db.tableDef(m_table); }))
            return;
        for (const ColumnDef &column : def.columns) {
            if (column.name == TempColumn)
                step([&] { m_db.dropColumn(QStringLiteral("AddressList"), TempColumn); });
            else if (!column.isText())
                convertToText(column.name);
        }
    }

    // Carries a column's values into a new text column of the same name. The
    // old column is dropped only once every value it held is in the new one.
    void convertToText(const QString &column)
    {
        const QString table = QStringLiteral("AddressList");
        if (!step([&] { m_db.addColumn(table, ColumnDef(TempColumn, dbText, 255)); }))
            return;
        const bool copied = step([&] {
            Transaction transaction(m_db);
            Recordset rs = m_db.openTable(table);
            for (; !rs.eof(); rs.moveNext()) {
                const QVariant value = rs.value(column);
                if (value.isNull() || !value.isValid())
                    continue;
                rs.edit();
                rs.setValue(TempColumn, textForm(value));
                rs.update();
            }
            const QString missed =
                QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NOT NULL AND %3 IS NULL")
                    .arg(quoteIdentifier(table), quoteIdentifier(column), quoteIdentifier(TempColumn));
            if (m_db.scalar(missed).toInt() != 0)
                raiseError(VbErr::TypeMismatch, QStringLiteral("Type mismatch"), column);
            transaction.commit();
        });
        if (copied && step([&] { m_db.dropColumn(table, column); }))
            step([&] { m_db.renameColumn(table, TempColumn, column); });
    }

    // Every column but the key accepts Null and an empty text; the key
    // refuses both.
    void applyRules()
    {
        TableDef def;
        if (!step([&] { def = m_db.tableDef(m_table); }))
            return;
        for (const ColumnDef &column : def.columns) {
            const bool isKey = column.name == m_key;
            if (column.isText() && column.allowZeroLength == isKey)
                step([&] { m_db.setAllowZeroLength(m_table, column.name, !isKey); });
            if (column.required != isKey)
                step([&] { m_db.setRequired(m_table, column.name, isKey); });
        }
    }
};

} // namespace

void CheckAddressLists()
{
    QString name;
    try {
        const QDir folder(ListFolder());
        for (const QString &file : folder.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name)) {
            name = file;
            if (!file.trimmed().isEmpty())
                VerifyAddressList(folder.filePath(file));
        }
    } catch (const VbError &error) {
        LogError(QStringLiteral("CheckAddressLists in mdlDatabaseUtils: ") + name, error);
    }
}

qint32 VerifyAddressList(const QString &path, const QString &table, const QString &key)
{
    if (path.trimmed().isEmpty())
        return -1;
    return ListCheck(path, table, key).run();
}
