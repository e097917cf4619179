// Steps 4 to 6 of the contact-database import wizard: the field trays, the
// filter, the build, and the one-step ACT-4 and GoldMine imports.

#include "import/dbimportwizardcontroller.h"

#include "import/mdlact.h"
#include "listwin/listenginecalls.h"
#include "listdb/importtypes.h"
#include "listdb/listrules.h"
#include "listdb/partiallists.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <algorithm>

QString &DBImportWizardController::engineField(Tray tray)
{
    switch (tray) {
    case TitleTray:
        return ImportTitleField;
    case FirstNameTray:
        return ImportFirstNameField;
    case LastNameTray:
        return ImportLastNameField;
    case EmailTray:
    default:
        return ImportEmailField;
    }
}

void DBImportWizardController::dropOnTray(Tray tray)
{
    if (m_currentField < 0 || m_currentField >= m_fields.size())
        return;
    const QString field = m_fields.at(m_currentField);
    m_trays[tray] = field;
    engineField(tray) = field;
    m_checked[m_currentField] = true;
    emit changed();
}

void DBImportWizardController::fillFirstEmptyTray(int row)
{
    if (row < 0 || row >= m_fields.size() || std::ranges::find(m_trays, m_fields.at(row)) != std::end(m_trays))
        return;
    const auto empty = std::ranges::find_if(m_trays, [](const QString &tray) { return tray.isEmpty(); });
    if (empty == std::end(m_trays))
        return;
    m_currentField = row;
    dropOnTray(Tray(empty - std::begin(m_trays)));
}

void DBImportWizardController::lstFields_Click(int row, bool checked)
{
    if (row < 0 || row >= m_fields.size())
        return;
    m_currentField = row;
    m_checked[row] = checked;
    // A field that sits in a tray stays ticked.
    for (const QString &tray : m_trays) {
        if (tray == m_fields.at(row))
            m_checked[row] = true;
    }
    emit changed();
}

void DBImportWizardController::UncheckSourceField(const QString &name)
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i) == name)
            m_checked[i] = false;
    }
}

void DBImportWizardController::mnuRemove_Click()
{
    UncheckSourceField(m_trays[m_pressedTray]);
    m_trays[m_pressedTray].clear();
    engineField(m_pressedTray).clear();
    emit changed();
}

QStringList DBImportWizardController::chosenFields() const
{
    QStringList taken;
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString &name = m_fields.at(i);
        if (m_checked.at(i) || std::ranges::find(m_trays, name) != std::end(m_trays))
            taken << name;
    }
    return taken;
}

QString DBImportWizardController::GetFieldNames() const
{
    return JoinFieldList(chosenFields());
}

void DBImportWizardController::cmdFilter_Click()
{
    const QString table = m_tableIndex >= 0 ? m_tables.at(m_tableIndex) : QString();
    SQLtext = listEngineHost().ShowSQLDialog(table, true, QString(), SQLtext);
    emit changed();
}

void DBImportWizardController::cmdBuild_Click()
{
    // The build lets the window's events through: a second click starts nothing.
    if (!m_buildEnabled || m_building || !m_source)
        return;
    m_buildEnabled = false;
    m_interruptEnabled = true;
    const QString table = m_tableIndex >= 0 ? m_tables.at(m_tableIndex) : QString();
    const QString fields = GetFieldNames();
    DoEvents();
    ImportInterrupt = false;
    m_stopCause.clear();
    m_counterVisible = true;
    m_building = true;
    for (Button button : {Finish, Next, Back, Exit})
        m_buttonEnabled[button] = false;
    emit changed();

    try {
        const ImportOutcome outcome = CreateAddressList(table, fields, m_source);
        strTargetName = outcome.list ? outcome.target : QStringLiteral("<No Records");
        markPartial(outcome);
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("In cmdBuild_Click, Error %1 %2").arg(e.number()).arg(e.description()));
        strTargetName.clear();
    }
    m_source.reset();
    m_building = false;
    m_interruptEnabled = false;
    if (m_shown)
        m_finishPromptVisible = true;
    m_buttonEnabled[Finish] = true;
    emit changed();
    HandleImportWizardButton(Finish);
}

// The lists of an interrupted build say how far it got, should they be kept
// for the user when the program ends.
void DBImportWizardController::markPartial(const ImportOutcome &outcome) const
{
    PartialLists::markStopped({outcome.target, outcome.companion},
                              m_stopCause.isEmpty() ? PartialLists::stopCause() : m_stopCause, outcome.stoppedAt);
}

void DBImportWizardController::cmdInterrupt_Click()
{
    if (!m_interruptEnabled)
        return;
    if (!ImportInterrupt)
        m_stopCause = PartialLists::stopCause();
    ImportInterrupt = true;
    m_buildEnabled = false;
    emit changed();
}

void DBImportWizardController::QuickImport()
{
    m_quickVisible = true;
    bool enabled[ButtonCount];
    std::copy(std::begin(m_buttonEnabled), std::end(m_buttonEnabled), enabled);
    std::fill(std::begin(m_buttonEnabled), std::end(m_buttonEnabled), false);
    emit changed();
    const QString folder = m_browser.path();
    if (m_sourceType == DBGOLD) {
        try {
            strTargetName = gGoldmineImport(folder);
        } catch (const VbError &) {
            strTargetName.clear();
        }
    } else if (m_sourceType == DBACT4) {
        strTargetName = ImportActDatabase(folder + QLatin1Char('/') + m_browser.fileName());
    }
    if (strTargetName.isEmpty()) {
        MsgBox(QStringLiteral("Unable to import the data"));
        std::copy(std::begin(enabled), std::end(enabled), m_buttonEnabled);
    }
    emit changed();
}

void DBImportWizardController::showQuickCounter()
{
    m_quickVisible = true;
    emit changed();
}

void DBImportWizardController::setQuickImport(const QString &caption)
{
    m_quickImport = caption;
    emit changed();
}

void DBImportWizardController::setCounter1(const QString &caption)
{
    m_counter1 = caption;
    emit changed();
}
