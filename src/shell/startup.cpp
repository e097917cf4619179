/*
 * Runs the program's start in two halves around the main window. PrepareProgram makes the folders
 * and takes the single-copy lock. It writes the settings file with defaults when it is absent,
 * reads it, names the default mail-event profile and sets the globals. It then checks or creates
 * the system database. Last, it tidies up after an earlier run: left runs, left new messages and
 * the words logged when the program last ended. A failure in the folders, the lock or the database
 * returns exit code 1. ShowMainWindowAndCheck shows the window, then runs the list checks under a
 * wait cursor while status panel 1 spans the window.
 */
#include "shell/startup.h"

#include "shell/applicationsettings.h"
#include "shell/instancelock.h"
#include "shell/mainwindowsettings.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "shell/statusbar.h"

#include "common/errorlog.h"
#include "common/lastendwords.h"
#include "common/listfilecheck.h"
#include "common/programfolders.h"
#include "common/programinfo.h"
#include "common/stores/deliveryoptionsstore.h"
#include "common/stores/messagestore.h"
#include "common/stores/pendingruns.h"
#include "common/stores/systemdatabase.h"
#include "common/stores/systemdatabaseupgrade.h"
#include "platform/apppath.h"
#include "platform/db/jeterrors.h"
#include "platform/ui/prompt.h"
#include "platform/twips.h"
#include "platform/vberror.h"

#include <QApplication>
#include <QFile>

namespace {

// The width panel 1 returns to after the start-up checks, the same as every panel's design width.
constexpr int kPanelTwips = 1440;

// Stores the profile name both in memory and in the settings file's ApplicationDefaults section,
// so a later start reads it back.
void NameDefaultMailEventProfile(ProgramState &state)
{
    const QString name = QString::fromLatin1(DefaultMailEventName);
    state.settings.MailEventProfile = name;
    state.settingsFile->SaveSetting(QStringLiteral("ApplicationDefaults"), QStringLiteral("MailEventProfile"), name);
}

} // namespace

void ClearSystemDatabaseReadOnly()
{
    // Adds owner and user write permission only when the file exists, so a missing database is
    // left for the creation step.
    QFile file(SystemDatabasePath());
    if (file.exists())
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

namespace {

const QString LeftNewMessageDescription =
    QStringLiteral("A new message was open when the program last ended without closing its windows.");

} // namespace

std::optional<int> PrepareProgram(ProgramState &state, InstanceLock &lock,
                                  const DefaultMailEventCheck &ensureDefaultMailEvent)
{
    state.versionText = GetVersionString(false, true);
    try {
        // SetupFolders reports failure by throwing VbError; the message names the program folder
        // and the error's source.
        SetupFolders();
    } catch (const VbError &error) {
        MsgBox(QStringLiteral("Plenvox cannot make its folders in %1:\r\n%2").arg(AppPath(), error.source()),
               vbOKOnly + vbCritical);
        return 1;
    }
    // The lock is taken only once the folders exist; a second copy gets a warning and exit code 1.
    if (!lock.acquire()) {
        MsgBox(alreadyRunningMessage(), vbOKOnly + vbExclamation);
        return 1;
    }
    state.settingsFile = std::make_unique<SettingsFile>(appFile(QString::fromLatin1(AppNames::SettingsFile)));
    state.documentWindowStateApplied = false;
    state.documentWindowState = readDocumentWindowState(*state.settingsFile);
    if (!state.settingsFile->exists())
        WriteDefaultSettings(*state.settingsFile, state.settings);
    ReadApplicationSettings(*state.settingsFile, state.settings);
    // This needs the sender address and mail server just read from the settings, so it cannot move
    // above ReadApplicationSettings.
    if (ensureDefaultMailEvent(state.settings.SendersEmailAddress, state.settings.MailServer))
        NameDefaultMailEventProfile(state);
    InitializeGlobals(state);
    // The read-only mark is cleared before the check and creation steps below open the file.
    ClearSystemDatabaseReadOnly();
    try {
        VerifySystemDatabase();
        // The database is created only when the file is still absent after the check.
        if (!QFile::exists(SystemDatabasePath()))
            CreateSystemDatabase(SystemDatabasePath(), true, true);
    } catch (const VbError &error) {
        // Nothing works without the system database. A file that is not one
        // has been told about by the check.
        if (error.number() != JetErr::NotADatabase)
            MsgBox(QStringLiteral("In VerifySystemDatabase, Error %1 %2").arg(error.number()).arg(error.description()),
                   vbOKOnly + vbCritical);
        // The program ends with code 1 whether or not a message was shown.
        return 1;
    }
    // Runs whose programs ended before their records were written.
    recordLeftRuns();
    // New messages a program left when its display went; the lock says no
    // window of another program holds one. What they hold is kept.
    ignoreCommandFailure([] {
        // Empty new messages are deleted first; those with content are kept under new names, and
        // each kept name is logged so the user can find it.
        MessageStore messages;
        messages.removeEmptyNewMessages();
        for (const QString &kept : messages.keepLeftNewMessages(LeftNewMessageDescription))
            LogError(QStringLiteral("PrepareProgram in startup"), 0,
                     LeftNewMessageDescription + QStringLiteral(" It is kept as the message '") + kept +
                         QStringLiteral("' (File > Open Message)."));
    });
    // Each word left from the last end becomes its own error-log entry.
    for (const QString &word : takeWordsOfTheLastEnd())
        LogError(QStringLiteral("PrepareProgram in startup"), 0,
                 QStringLiteral("When the program last ended: ") + word);
    return std::nullopt;
}

void ShowMainWindowAndCheck(mdiMain &window, ProgramState &, const ListStartChecks &checks)
{
    window.Load();
    window.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The checks tell their progress in panel 1, as wide as the window meanwhile.
    window.staMain()->setPanelWidthTwips(1, window.width() * TwipsPerPixel);
    // The two handed-over checks run only when set; CheckAddressLists runs in every case, between
    // them.
    if (checks.synchronizeLists)
        reportCommandFailure(checks.synchronizeLists, QStringLiteral("gSyncronizeAddressLists"));
    reportCommandFailure(CheckAddressLists, QStringLiteral("CheckAddressLists"));
    if (checks.verifyDefaultProfile)
        reportCommandFailure(checks.verifyDefaultProfile, QStringLiteral("VerifyDefaultProfile"));
    // The progress text is cleared before the panel shrinks back to kPanelTwips.
    window.staMain()->setPanelText(1, QString());
    window.staMain()->setPanelWidthTwips(1, kPanelTwips);
    QApplication::restoreOverrideCursor();
}
