// Steps 1 to 3 of the contact-database import wizard: the source type, the
// drive, folder and file lists, the table list with its fields and sample.

#include "import/dbimportwizardcontroller.h"

#include "import/frmtableview.h"
#include "listdb/importengine.h"
#include "listwin/listenginecalls.h"
#include "listdb/importtypes.h"
#include "platform/apppath.h"
#include "platform/db/jeterrors.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"

#include <QDir>

namespace {

const QString DefaultDirectories = QStringLiteral("DefaultDirectories");

QString invalidSource(const QString &table)
{
    return table + QStringLiteral(" is invalid for the current operation.  \r\nIt may be corrupt, the wrong type of "
                                  "file, password protected or empty.");
}

// A reason the driver gives, on a line of its own after the message, which
// then ends with a full stop.
QString withReason(const QString &message, const QString &reason)
{
    if (reason.isEmpty())
        return message;
    return message + (message.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + QStringLiteral("\r\n") +
           reason;
}

// The columns of a table, 0 when they cannot be read or their reading was
// stopped. `reason` gets what a driver says itself of a file it cannot read
// (a quote never closed, a 0 byte and their line); the engine's own numbers
// say nothing more than the message.
int fieldCountOf(const QString &table, const SourceDatabase &source, const RowProgress &progress, QString &reason)
{
    try {
        return int(source.columns(table, progress).size());
    } catch (const VbError &e) {
        if (!isJetError(e, e.number()))
            reason = e.description();
    }
    return 0;
}

bool hasSettings()
{
    return hasProgramState() && programState().settingsFile;
}

} // namespace

void DBImportWizardController::FillSourceTypeList()
{
    lstDBTypes_Click(0);
}

QStringList DBImportWizardController::lstDBTypes() const
{
    QStringList rows;
    for (int code = 0; code < ImportSourceTypeCount; ++code)
        rows << ImportType(code).displayText();
    return rows;
}

void DBImportWizardController::lstDBTypes_Click(int row)
{
    if (row < 0 || row >= ImportSourceTypeCount)
        return;
    m_sourceType = row;
    emit changed();
}

void DBImportWizardController::LoadDefaultDirectory()
{
    QString folder = hasSettings()
                         ? settingsFile().GetSetting(DefaultDirectories, ImportTypeName(m_sourceType), AppPath())
                         : AppPath();
    // A remembered folder that has gone falls back to the program folder.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = AppPath();
    m_browser.setPath(folder);
    drvSource_Change(m_browser.drive());
}

void DBImportWizardController::SaveDefaultDirectory()
{
    if (hasSettings())
        settingsFile().SaveSetting(DefaultDirectories, ImportTypeName(m_sourceType), m_rememberedFolder);
}

void DBImportWizardController::RefreshSourceFileList()
{
    m_browser.setPattern(ImportType(m_sourceType).filePattern());
    m_browser.refresh();
    if (!m_browser.files().isEmpty() && m_browser.fileIndex() < 0)
        m_browser.setFileIndex(0);
    m_rememberedFile = m_browser.fileName();
}

void DBImportWizardController::enableFinishForDbfFolder(const QString &folder)
{
    if (IsOneStepImportType(m_sourceType))
        m_buttonEnabled[Finish] = SourceBrowser::holdsFiles(folder, QStringLiteral("*.dbf"));
}

void DBImportWizardController::drvSource_Change(const QString &drive)
{
    m_browser.setDrive(drive);
    RefreshSourceFileList();
    m_rememberedFolder = m_browser.path();
    m_rememberedFile = m_browser.fileName();
    enableFinishForDbfFolder(m_rememberedFolder);
    emit changed();
}

void DBImportWizardController::dirSource_Change()
{
    RefreshSourceFileList();
    if (filsourceOff)
        m_browser.setFileIndex(-1);
    m_rememberedFolder = m_browser.path();
    m_rememberedFile = m_browser.fileName();
    enableFinishForDbfFolder(m_rememberedFolder);
    emit changed();
}

void DBImportWizardController::dirSource_Click(const QString &folder)
{
    if (!QDir(folder).exists())
        return;
    m_browser.setPath(folder);
    dirSource_Change();
    SaveDefaultDirectory();
}

void DBImportWizardController::filSource_Click(int index)
{
    if (filsourceOff) {
        // A folder source reads every file of the folder: none is chosen.
        m_browser.setFileIndex(-1);
    } else {
        m_browser.setFileIndex(index);
        m_rememberedFolder = m_browser.path();
        m_rememberedFile = m_browser.fileName();
    }
    emit changed();
}

void DBImportWizardController::filSource_DblClick(int index)
{
    if (!filsourceOff)
        filSource_Click(index);
}

bool DBImportWizardController::LoadSourceTables()
{
    m_tables.clear();
    m_tableIndex = -1;
    m_tableFields.clear();
    m_tableFieldIndex = -1;
    m_fieldSample.clear();
    if (IsFolderImportType(m_sourceType)) {
        RefreshSourceFileList();
        m_browser.setFileIndex(-1);
    }
    QString file = m_browser.fileName();
    m_source = SetupAddressData(m_sourceType, file, m_browser.path());
    emit changed();
    if (!m_source)
        return false;
    QList<SourceTable> all;
    try {
        all = m_source->tables();
    } catch (const VbError &) {
    }
    for (const SourceTable &table : all) {
        if (table.system)
            continue;
        if (m_sourceType == DBEXCEL5 && !table.name.endsWith(QLatin1Char('$')))
            continue;
        m_tables << table.name;
    }
    if (m_tables.isEmpty()) {
        MsgBox(QStringLiteral("There don't appear to be any tables in the selected database to work with"), vbOKOnly,
               QStringLiteral("Plenvox Error"));
        MsgBox(invalidSource(QString()));
        return false;
    }
    // With several tables the one the user picks is checked when step 3 is left.
    if (m_tables.size() == 1) {
        const QString table = m_tables.first();
        QString reason;
        const int fields = readFieldCount(table, reason);
        if (m_countCancelled)
            return false;
        if (fields < 1) {
            MsgBox(withReason(invalidSource(table), reason));
            return false;
        }
        if (!tableHasRows(table, invalidSource(table)))
            return false;
    }
    const qsizetype remembered = m_tables.indexOf(m_rememberedTable);
    if (remembered >= 0)
        lstTables_Click(int(remembered));
    lstTableFields_Click(m_tableFieldIndex);
    emit changed();
    return true;
}

bool DBImportWizardController::selectedTableReadable()
{
    const QString table = m_tables.at(m_tableIndex);
    QString reason;
    const int fields = readFieldCount(table, reason);
    if (m_countCancelled)
        return false;
    const QString unreadable =
        QStringLiteral("Plenvox cannot read the selected file.\r\nThe selected file may have no records, it may be "
                       "opened exclusively \r\nby another application, or it may be an incorrect type or corrupt.\r\n"
                       "Please correct the problem before trying to open the file with Plenvox");
    if (fields < 1) {
        MsgBox(withReason(unreadable, reason));
        return false;
    }
    if (m_tables.size() > 1 && !tableHasRows(table, unreadable))
        return false;
    return goOnWithoutMissingPart(table);
}

// Runs a walk over the table (a count of its rows, a reading of its
// columns' names that may take long), showing what it has reached as it
// grows and letting the window answer, Cancel included: Cancel stops the
// walk (m_countCancelled tells).
void DBImportWizardController::walkShowingProgress(const std::function<QString(qint64)> &caption,
                                                   const std::function<void(const RowProgress &)> &walk)
{
    m_counting = true;
    m_countCancelled = false;
    const auto show = [&](qint64 reached) {
        m_countCaption = caption(reached);
        emit changed();
    };
    show(0);
    struct Ended
    {
        DBImportWizardController &wizard;
        ~Ended()
        {
            wizard.m_counting = false;
            wizard.m_countCaption.clear();
            emit wizard.changed();
        }
    } ended{*this};
    walk([&](qint64 reached) {
        show(reached);
        DoEvents();
        return !m_countCancelled;
    });
}

// The table's columns, read with their progress shown (see fieldCountOf).
int DBImportWizardController::readFieldCount(const QString &table, QString &reason)
{
    int fields = 0;
    walkShowingProgress(
        [&](qint64 read) { return QStringLiteral("Reading the columns of %1: %2").arg(table).arg(read); },
        [&](const RowProgress &progress) { fields = fieldCountOf(table, *m_source, progress, reason); });
    return fields;
}

// Counts the table's rows, showing the count as it grows. A table the count
// finds is not of its kind is refused with `unreadable`, as one whose
// columns cannot be read; an empty table, or one that cannot be read to its
// end (a text file with a quote never closed or a 0 byte), with the reason;
// a cancelled count refuses quietly.
bool DBImportWizardController::tableHasRows(const QString &table, const QString &unreadable)
{
    qint64 rows = 0;
    QString reason;
    bool notOfItsKind = false;
    walkShowingProgress(
        [&](qint64 counted) { return QStringLiteral("Counting the rows of %1: %2").arg(table).arg(counted); },
        [&](const RowProgress &progress) {
            try {
                rows = m_source->rowCount(table, progress);
            } catch (const VbError &e) {
                notOfItsKind = isJetError(e, JetErr::NotExpectedFormat);
                reason = e.description();
            }
        });
    if (m_countCancelled)
        return false;
    if (notOfItsKind) {
        MsgBox(unreadable);
        return false;
    }
    if (rows < 1) {
        MsgBox(reason.isEmpty() ? namesWithoutRows(table) : withReason(invalidSource(table), reason));
        return false;
    }
    return true;
}

// A table that names its columns and holds no row: a text file of one line
// (addresses pasted on one line, comma-separated) is read so.
QString DBImportWizardController::namesWithoutRows(const QString &table) const
{
    if (m_sourceType != DBTEXTFILE)
        return table + QStringLiteral(" has columns but no rows to import.");
    return table + QStringLiteral(" holds only the line that names its columns, and no rows to import.\r\n"
                                  "The first line of a text file names the columns; each line after it is a row.");
}

void DBImportWizardController::cmdCancelCount_Click()
{
    m_countCancelled = true;
}

// A table read without some of its columns (its memo file is missing) is
// imported only when the user agrees to go on without them.
bool DBImportWizardController::goOnWithoutMissingPart(const QString &table)
{
    std::optional<MissingPart> missing;
    try {
        missing = m_source ? m_source->missingPart(table) : std::nullopt;
    } catch (const VbError &) {
    }
    if (!missing)
        return true;
    const QString question = QStringLiteral("The memo file \"") + missing->file + QStringLiteral("\" of the table ") +
                             table +
                             (missing->present ? QStringLiteral(" cannot be read.") : QStringLiteral(" is missing.")) +
                             QStringLiteral("\r\nThese columns are kept in it and cannot be imported: ") +
                             missing->columns.join(QStringLiteral(", ")) +
                             QStringLiteral("\r\n\r\nDo you want to import the table without these columns?");
    return MsgBox(question, vbYesNo + vbExclamation, QStringLiteral("Memo File Missing")) == vbYes;
}

void DBImportWizardController::lstTables_Click(int row)
{
    // The table being counted stays the chosen one.
    if (m_counting)
        return;
    m_tableFields.clear();
    m_tableFieldIndex = -1;
    m_fieldSample.clear();
    if (row < 0 || row >= m_tables.size())
        row = m_tables.isEmpty() ? -1 : 0;
    m_tableIndex = row;
    if (row < 0) {
        emit changed();
        return;
    }
    m_rememberedTable = m_tables.at(row);
    m_buttonEnabled[Next] = true;
    m_fieldsNote.clear();
    try {
        const int n = ListEngine::SourceFieldCount(m_rememberedTable, m_source.get());
        for (int i = 0; i < n; ++i)
            m_tableFields << ListEngine::SourceFieldName(m_rememberedTable, i, *m_source);
        if (n == 0)
            m_fieldsNote = m_rememberedTable + QStringLiteral(" has no fields.");
    } catch (const VbError &e) {
        // A table that cannot be read says why in place of its fields.
        if (e.number() != JetErr::NoReadPermission && e.number() != JetErr::NotExpectedFormat)
            MsgBox(e.description());
        m_fieldsNote = QStringLiteral("The fields of ") + m_rememberedTable + QStringLiteral(" cannot be read: ") +
                       e.description();
    }
    m_fieldSample = m_fieldsNote;
    emit changed();
}

void DBImportWizardController::lstTableFields_Click(int row)
{
    m_tableFieldIndex = row >= 0 && row < m_tableFields.size() ? row : -1;
    const QString table = m_tableIndex >= 0 ? m_tables.at(m_tableIndex) : QString();
    const QString field = m_tableFieldIndex >= 0 ? m_tableFields.at(m_tableFieldIndex) : QString();
    m_fieldSample = m_tableFields.isEmpty() ? m_fieldsNote : SourceText(table, field, m_source.get());
    emit changed();
}

void DBImportWizardController::LoadSourceFields()
{
    m_fields.clear();
    m_checked.clear();
    m_currentField = -1;
    if (m_tableIndex < 0 || !m_source)
        return;
    const QString table = m_tables.at(m_tableIndex);
    try {
        const int n = ListEngine::SourceFieldCount(table, m_source.get());
        for (int i = 0; i < n; ++i) {
            m_fields << ListEngine::SourceFieldName(table, i, *m_source);
            m_checked << false;
        }
    } catch (const VbError &e) {
        MsgBox(e.description());
    }
    emit changed();
}

void DBImportWizardController::btnTableView_Click()
{
    if (m_counting)
        return;
    if (m_tables.isEmpty() || !m_source) {
        MsgBox(QStringLiteral("There are no tables to view!"));
        return;
    }
    QString folder = m_browser.path();
    if (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    const QString file = m_browser.fileName();
    QString databaseName;
    switch (m_sourceType) {
    case DBDBASE3:
    case DBDBASE4:
    case DBDBASE5:
        databaseName = folder + QLatin1Char('/');
        break;
    case DBACT4:
    case DBGOLD:
    case DBTEXTFILE:
        databaseName = folder;
        break;
    default:
        databaseName = folder + QLatin1Char('/') + file;
        break;
    }
    ShowTable(databaseName, m_rememberedTable, m_sourceType);
}
