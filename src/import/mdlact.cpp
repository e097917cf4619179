// The ACT! contact import: the steps run one after another while none has
// failed; a failing step is shown, the objects are released and the error is
// logged with a dump of the contact database's state.

#include "import/mdlact.h"

#include "common/errorlog.h"
#include "common/generalprocedures.h"
#include "common/listfile.h"
#include "common/stringfunctions.h"
#include "import/actdatabase.h"
#include "import/frmactlogin.h"
#include "listdb/listdatabase.h"
#include "listwin/listenginecalls.h"
#include "listdb/templistnames.h"
#include "platform/db/jeterrors.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "platform/usercharacters.h"
#include "platform/vberror.h"
#include "shell/listenginehost.h"

#include <QPair>

namespace {

// A function-local static, so the factory exists from its first use on; setActDatabaseFactory
// replaces it and createActDatabase calls it.
ActDatabaseFactory &factory()
{
    static ActDatabaseFactory made;
    return made;
}

// The contact field whose value selects that contact's e-mail records in CopyACTData.
constexpr int ContactIdField = 1;
// Read from each e-mail record; only a record whose value here is 1 gives the contact's address.
constexpr int EmailKindField = 27;
constexpr int EmailAddressField = 25;
// Contact fields with an id up to this one are never made columns of the list.
constexpr int LastFixedField = 6;
// The width of every column made, and the cap on the number of characters kept of an address.
constexpr int TextSize = 255;

// One import: the module's state, reset for each.
class ActImport
{
  public:
    // Runs the steps in a fixed order and gives the list's path, or an empty text when the open
    // failed or any later step threw.
    QString run(const QString &path);

  private:
    // Skips the work once m_stop is set; a VbError goes to ErrorHandler, whose clean-up sets
    // m_stop, so every later step is skipped.
    void step(const char *name, const std::function<void()> &work);
    bool OpenACT(const QString &path);
    bool LoginToAct(const QString &path);
    void GetActFields();
    void CreateTargetDB();
    void CreateTargetFields();
    QString ValidateFieldName(const QString &name);
    void AddReqFields();
    void SetupFieldProperties();
    void CopyACTData();
    void DeleteDuplicates();
    void CleanupObjects();
    void ErrorHandler(const VbError &e);
    QString FormatError() const;

    // The step now running, shown and logged on error; some methods overwrite it with a finer
    // position inside their step.
    QString m_position;
    // Set only by CleanupObjects; from then on step runs nothing.
    bool m_stop = false;
    // Set only by ErrorHandler; makes run remove the target file and give an empty text.
    bool m_failed = false;
    std::unique_ptr<ActDatabase> m_act;
    // Every named contact field, filled by GetActFields; FormatError also prints the current
    // contact by it.
    QList<QPair<int, QString>> m_fieldTable; // id, name
    // The fields made columns, with the column names after renaming and any "_" added; its order
    // is the order of the INSERT's columns and values.
    QList<QPair<int, QString>> m_fieldMap;   // id, column
    Database m_target;
    QString m_targetPath;
    ImportRowsAccount m_rows; // the contacts read, a repeat named by its place in ACT!'s order
};

void ActImport::step(const char *name, const std::function<void()> &work)
{
    if (m_stop)
        return;
    m_position = QLatin1String(name);
    try {
        work();
    } catch (const VbError &e) {
        ErrorHandler(e);
    }
}

QString ActImport::run(const QString &path)
{
    m_position = QStringLiteral("Initialize");
    if (ImportWizard *wizard = listEngineHost().importWizard())
        wizard->showQuickCounter();
    bool opened = false;
    step("OpenACT", [&] { opened = OpenACT(path); });
    // When OpenACT threw, ErrorHandler has already cleaned up and set m_stop; otherwise the login
    // failed or the database is not open, and the objects are released here.
    if (!opened) {
        if (!m_stop)
            CleanupObjects();
        return {};
    }
    step("GetActFields", [&] { GetActFields(); });
    step("CreateTargetDB", [&] { CreateTargetDB(); });
    step("CreateTargetFields", [&] { CreateTargetFields(); });
    step("CopyACTData", [&] { CopyACTData(); });
    step("DeleteDuplicates", [&] { DeleteDuplicates(); });
    step("SaveNullEntries", [&] { SaveNullEntries(m_target, m_rows); });
    step("CreateKeyIndex", [&] { ListEngine::CreateKeyIndex(m_target); });
    // On success the clean-up runs as the last step and closes both databases.
    step("CleanupObjects", [&] { CleanupObjects(); });
    if (m_failed) {
        // The path is still empty when the failure came before CreateTargetDB set it, and then
        // there is no file to remove.
        if (!m_targetPath.isEmpty()) {
            m_target.close();
            Database::removeFile(m_targetPath); // a half-made list is no one's
        }
        return {};
    }
    return m_targetPath;
}

bool ActImport::OpenACT(const QString &path)
{
    m_act = createActDatabase();
    // A throw here (or from createActDatabase) is caught by step and reported through
    // ErrorHandler.
    m_act->open(path);
    if (!LoginToAct(path))
        return false;
    return m_act->isOpen();
}

// Only a multi-user database asks for a user name and password. A failed login is logged, shown
// and answered with false, not routed through ErrorHandler, so m_failed stays false and run
// returns before any target exists.
bool ActImport::LoginToAct(const QString &path)
{
    m_position = QStringLiteral("ACT Login");
    if (!m_act->isMultiUser())
        return true;
    QString user;
    QString password;
    ActLogin(user, password, path);
    m_act->login(user, password);
    if (!m_act->hasError())
        return true;
    LogError(QStringLiteral("** NOT PV ERROR ** at codePos: ") + m_position +
                 QStringLiteral("\r\nUnable to Log into Database: ") + path +
                 QStringLiteral("\r\nActimport **Act Error NO: %1").arg(m_act->lastError()),
             0, QString());
    m_targetPath.clear();
    MsgBox(QStringLiteral("ACT Login has failed.\r\n\r\nPlease verify your UserName and Password and try again."),
           vbOKOnly | vbExclamation);
    return false;
}

// Probes the ids 0 to 9999 for named fields and stops once it has found as many as fieldCount
// reports. Example: a count of 3 with names at ids 0, 4 and 9 stops after id 9. An empty name
// means no field at that id; with fewer named fields than the count the probe runs to 9999.
void ActImport::GetActFields()
{
    ActTable &contacts = m_act->contacts();
    const int n = contacts.fieldCount();
    for (int id = 0; id <= 9999 && m_fieldTable.size() < n; ++id) {
        const QString name = contacts.fieldName(id);
        if (!name.isEmpty())
            m_fieldTable.append({id, name});
    }
}

void ActImport::CreateTargetDB()
{
    m_targetPath = NextTempListName();
    // Any file left at the temporary name is removed first, so the list starts with only its
    // address column.
    Database::removeFile(m_targetPath);
    m_target = Database::create(m_targetPath);
    ColumnDef address;
    address.name = QStringLiteral("EAddress");
    address.size = TextSize;
    m_target.createTable(QStringLiteral("AddressList"), {address});
}

// Drops ".", "[" and "]", then compares the whole text, exactly and case-sensitively, with the
// renames before trimming. Example: "First.Name" becomes "FirstName", "E.Address" becomes
// "_EAddress" and so cannot clash with the address column, and "Phone" stays "Phone".
QString ActImport::ValidateFieldName(const QString &name)
{
    m_position = QStringLiteral("ValidateFieldName");
    QString cleaned = name;
    m_position = QStringLiteral("Stripchar");
    for (const QChar c : {QLatin1Char('.'), QLatin1Char('['), QLatin1Char(']')})
        cleaned.remove(c);
    static const QList<QPair<QString, QString>> renames{{QStringLiteral("First Name"), QStringLiteral("FirstName")},
                                                        {QStringLiteral("Last Name"), QStringLiteral("LastName")},
                                                        {QStringLiteral("Surname"), QStringLiteral("LastName")},
                                                        {QStringLiteral("Title"), QStringLiteral("Title")},
                                                        {QStringLiteral("Sent"), QStringLiteral("_Sent")},
                                                        {QStringLiteral("Keyword1"), QStringLiteral("_Keyword1")},
                                                        {QStringLiteral("Keyword2"), QStringLiteral("_Keyword2")},
                                                        {QStringLiteral("Date"), QStringLiteral("_Date")},
                                                        {QStringLiteral("EAddress"), QStringLiteral("_EAddress")}};
    for (const auto &[from, to] : renames) {
        if (cleaned == from)
            return to;
    }
    return cleaned.trimmed();
}

// Fields up to LastFixedField, and names empty after cleaning, are skipped. A name already taken
// gets "_" appended until adding it succeeds: "Last Name" and "Surname" both become "LastName", so
// the second is stored as "LastName_".
void ActImport::CreateTargetFields()
{
    for (const auto &[id, fieldName] : std::as_const(m_fieldTable)) {
        if (id <= LastFixedField)
            continue;
        QString name = ValidateFieldName(fieldName);
        if (name.isEmpty())
            continue;
        ColumnDef column;
        column.size = TextSize;
        while (true) {
            column.name = name;
            try {
                m_target.addColumn(QStringLiteral("AddressList"), column);
                break;
            } catch (const VbError &e) {
                if (e.number() == JetErr::FieldExists) {
                    name += QLatin1Char('_');
                    continue;
                }
                LogError(QStringLiteral("ActImport while Creating Field ") + name + QStringLiteral(" at codePos: ") +
                             m_position + QStringLiteral(" with error %1 -- ").arg(e.number()) + e.description(),
                         e);
                break;
            }
        }
        m_position = QStringLiteral("AddMapping");
        m_fieldMap.append({id, name});
    }
    // The standard columns come after the mapped ones, so a standard name already taken by a
    // mapped field keeps the column made for that field.
    AddReqFields();
    SetupFieldProperties();
}

void ActImport::AddReqFields()
{
    m_position = QStringLiteral("AddReqFields");
    for (const QString &name : StandardListColumns()) {
        ColumnDef column;
        column.name = name;
        column.size = TextSize;
        try {
            m_target.addColumn(QStringLiteral("AddressList"), column);
        } catch (const VbError &) {
            // A column that exists already stays as it is.
        }
    }
}

// Applies to every column of the list, including the standard ones: only EAddress is required and
// refuses the empty text.
void ActImport::SetupFieldProperties()
{
    m_position = QStringLiteral("SetupFieldProperties");
    for (const ColumnDef &column : m_target.tableDef(QStringLiteral("AddressList")).columns) {
        const bool address = column.name == QLatin1String("EAddress");
        m_target.setAllowZeroLength(QStringLiteral("AddressList"), column.name, !address);
        m_target.setRequired(QStringLiteral("AddressList"), column.name, address);
    }
}

// Copies all contacts in one transaction; a throw leaves m_rows.read unset and skips the commit.
// The values bound per row follow the column order built here: the address first, then m_fieldMap.
void ActImport::CopyACTData()
{
    ActTable &contacts = m_act->contacts();
    ActEmailTable &emails = m_act->emails();
    contacts.moveFirst();
    const int total = contacts.recordCount();
    QStringList columns{QStringLiteral("EAddress")};
    QStringList marks{QStringLiteral("?")};
    for (const auto &entry : std::as_const(m_fieldMap)) {
        columns << quoteIdentifier(entry.second);
        marks << QStringLiteral("?");
    }
    columns[0] = quoteIdentifier(columns[0]);
    m_position = QStringLiteral("GetInsertString");
    // The values are bound: a contact's text never becomes part of the statement.
    const QString insert = QStringLiteral("INSERT INTO \"AddressList\" (") + columns.join(QLatin1Char(',')) +
                           QStringLiteral(") VALUES(") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    m_position = QStringLiteral("CopyACTData");
    ImportWizard *wizard = listEngineHost().importWizard();
    Transaction copy(m_target);
    int count = 0;
    while (!contacts.isEOF()) {
        // The count is tested before it is raised, so events are handled before the 1st, 11th,
        // 21st contact and so on.
        if (count % 10 == 0)
            DoEvents();
        ++count;
        if (wizard)
            wizard->setQuickImport(QStringLiteral("%1 of %2").arg(count).arg(total));
        emails.selectContact(contacts.value(ContactIdField));
        QString address;
        // The last record of kind 1 wins when a contact has several.
        for (emails.moveFirst(); !emails.isEOF(); emails.moveNext()) {
            if (NullToLong(emails.value(EmailKindField)) == 1)
                address = userCharactersLeft(mailboxAddress(emails.value(EmailAddressField).toString()), TextSize);
        }
        // A contact without one gets an address built from its count, e.g. "Unknown3" for the
        // third contact, distinct for each contact.
        if (address.isEmpty())
            address = QStringLiteral("Unknown%1").arg(count);
        QVariantList values{address};
        for (const auto &entry : std::as_const(m_fieldMap)) {
            const QVariant value = contacts.value(entry.first);
            // A null field is stored as the empty text.
            values << (value.isValid() ? value.toString() : QString());
        }
        m_target.execute(insert, values);
        contacts.moveNext();
    }
    copy.commit();
    m_rows.read = count;
}

// The later repeats are collected before DeleteRepeatedMailboxes removes them, while the row keys
// still follow the contacts' order. The temporary copy, emptied table and reinsertion run in one
// transaction.
void ActImport::DeleteDuplicates()
{
    // A repeated address keeps its first row, as the list window keeps it.
    // The list's row keys run from 1 in the contacts' order, the order ACT!
    // shows them in.
    for (const qint64 contact : ListEngine::LaterRepeatedMailboxRows(m_target))
        m_rows.repeated.add(contact);
    ListEngine::DeleteRepeatedMailboxes(m_target);
    // The rows are stored again in address order.
    Transaction order(m_target);
    m_target.execute(QStringLiteral("CREATE TEMP TABLE \"TEMPADDR\" AS SELECT * FROM \"AddressList\" ORDER BY "
                                    "\"EAddress\""));
    m_target.execute(QStringLiteral("DELETE FROM \"AddressList\""));
    // Ordering by the temporary copy's rowid keeps the address order its CREATE ... AS SELECT
    // gave.
    m_target.execute(QStringLiteral("INSERT INTO \"AddressList\" SELECT * FROM temp.\"TEMPADDR\" ORDER BY rowid"));
    m_target.execute(QStringLiteral("DROP TABLE temp.\"TEMPADDR\""));
    order.commit();
}

// Sets m_stop before anything else, so no step runs after a clean-up. Errors while closing the
// ACT! objects are ignored; m_act is released in every case.
void ActImport::CleanupObjects()
{
    m_position = QStringLiteral("CleanupObjects");
    m_stop = true;
    if (m_act) {
        try {
            m_act->contacts().close();
            m_act->emails().close();
            m_act->close();
        } catch (const VbError &) {
        }
        m_act.reset();
    }
    m_target.close();
}

// The dump is taken before the clean-up because the clean-up releases m_act, after which
// FormatError gives nothing.
void ActImport::ErrorHandler(const VbError &e)
{
    m_failed = true;
    // The clean-up sets its own position: the log names the step that failed.
    const QString failedAt = m_position;
    MsgBox(QStringLiteral("An Error occurred during the Act Import: \r\n   Position: ") + m_position +
           QStringLiteral("\r\n   Error: %1\r\n   ").arg(e.number()) + e.description());
    QString dump;
    try {
        dump = FormatError();
    } catch (const VbError &) {
        LogError(QStringLiteral("FormatError in mdlACT"));
    }
    // m_stop is already true when the clean-up has run, as when the failing step was the clean-up
    // itself; it is then not run again.
    if (!m_stop)
        CleanupObjects();
    LogError(QStringLiteral("At: ") + failedAt + QStringLiteral("\r\n") + dump, e);
}

// Database flags, then counts and end state of both tables, then every field of the current
// contact in m_fieldTable order when contacts are not at their end; braces make empty values
// visible.
QString ActImport::FormatError() const
{
    if (!m_act)
        return {};
    const QString tab = QStringLiteral("\t");
    const QString crlf = QStringLiteral("\r\n");
    auto yes = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    QString dump = QStringLiteral("DATABASE: ") + m_act->name() + crlf + QStringLiteral("   Open: ") +
                   yes(m_act->isOpen()) + tab + QStringLiteral("MultiUser: ") + yes(m_act->isMultiUser()) + crlf +
                   QStringLiteral("   Error: ") + yes(m_act->hasError()) + tab + QStringLiteral("LastError: ") +
                   QString::number(m_act->lastError()) + crlf;
    for (ActTable *table : {&m_act->contacts(), static_cast<ActTable *>(&m_act->emails())}) {
        dump += QStringLiteral("TABLE:") + crlf + QStringLiteral("   FieldCount: ") +
                QString::number(table->fieldCount()) + tab + QStringLiteral("RecordCount: ") +
                QString::number(table->recordCount()) + crlf + QStringLiteral("   IsEOF: ") + yes(table->isEOF()) +
                crlf;
    }
    dump += QStringLiteral("CURRENT RECORD") + crlf;
    if (!m_act->contacts().isEOF()) {
        for (const auto &[id, name] : m_fieldTable)
            dump += QStringLiteral("   ") + name + tab + QLatin1Char('{') + m_act->contacts().value(id).toString() +
                    QLatin1Char('}') + crlf;
    }
    return dump;
}

} // namespace

// Every later import uses the factory set here.
void setActDatabaseFactory(ActDatabaseFactory made)
{
    factory() = std::move(made);
}

// With no factory set, this throws; during an import that failure is caught by step and shown as a
// failed OpenACT.
std::unique_ptr<ActDatabase> createActDatabase()
{
    if (factory())
        return factory()();
    throw VbError(VbErr::CannotCreateObject,
                  QStringLiteral("The ACT! contact manager is not available on this system, so ACT! databases "
                                 "cannot be imported."));
}

QString ImportActDatabase(const QString &path)
{
    // A new ActImport per call, so no state carries from one import to the next.
    ActImport import;
    const QString result = import.run(path);
    DoEvents();
    return result;
}
