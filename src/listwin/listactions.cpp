/*
 * Keeps list files in the list folder in step with the list registry (ListRegistryStore). Saving
 * copies a file in and registers it, deleting removes the file and its registry row, and opening
 * loads a registered file into a new list window. Before a list file is replaced or removed, the
 * windows tagged with its path are closed through CloseFormsByTag. The file's ProcessFileLock is
 * taken and held until the function returns. Each public function catches VbError itself, and all
 * but keepUnsavedList also report it in a message box. keepUnsavedList uses SaveList without
 * reopening, to keep a session's unsaved list.
 */
#include "listwin/listactions.h"

#include "common/errorlog.h"
#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "common/uiservices.h"
#include "listdb/listdatabase.h"
#include "listdb/partiallists.h"
#include "platform/db/database.h"
#include "platform/processfilelock.h"
#include "platform/terminationsignal.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "shell/listenginehost.h"

#include <QFile>
#include <QWidget>

#include <unistd.h>

namespace {

// A list name becomes a file name in the list folder: it may not lead out
// of it.
void checkListFileName(const QString &listName)
{
    // Names such as "../x" or "a/b.mdb" raise BadFileNameOrNumber. The caller's VbError handler
    // then reports the failure.
    if (listName.contains(QLatin1Char('/')) || listName.contains(QLatin1Char('\\')) ||
        listName.startsWith(QLatin1Char('.')))
        raiseError(VbErr::BadFileNameOrNumber, QStringLiteral("Bad file name or number"));
}

// Looked at without writing: a file that is not a list keeps its bytes.
bool isListFile(const QString &path)
{
    Database file = Database::openToRead(path);
    return ListEngine::IsPlenvoxDB(file);
}

// True when the file system of `folder` cannot hold a file of that name.
bool fileNameTooLong(const QString &folder, const QString &fileName)
{
    // pathconf returns -1 when there is no limit or the folder cannot be queried. Then longest > 0
    // fails and the name counts as fitting. Lengths are compared in encoded bytes, not characters.
    const long longest = pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return longest > 0 && QFile::encodeName(fileName).size() > longest;
}

// Takes the list file's sending lock, which keeps every sender off the file
// while it is deleted or replaced; a file a program is sending now is refused,
// saying so. `cannot` says what cannot be done to it ("deleted").
bool holdListNotBeingSent(ProcessFileLock &hold, const QString &path, const QString &listName,
                          const QString &cannot, const QString &title)
{
    // Only a Held result stops the caller. Any other result lets it go on, and `hold` keeps
    // whatever lock it took for as long as the caller keeps `hold`.
    if (hold.tryLock(path) != ProcessFileLock::Held)
        return true;
    MsgBox(QStringLiteral("The list '") + listName +
               QStringLiteral("' is being sent now, by this program or by the unattended sender.\r\nIt cannot be ") +
               cannot + QStringLiteral(" until that mailing ends."),
           vbOKOnly | vbExclamation, title);
    return false;
}

// A copy of a list that a program is sending holds the sent marks of that
// moment: the user is told before it is made. True to copy.
bool copyWhileSentConfirmed(const QString &sourcePath)
{
    // The probe only asks. Its lock is released when the function returns, so the copy itself is
    // not guarded.
    ProcessFileLock probe;
    if (probe.tryLock(sourcePath) != ProcessFileLock::Held)
        return true;
    return MsgBox(QStringLiteral("This list is being sent now, by this program or by the unattended sender: its sent "
                                 "marks are still being written, and the copy holds them as they are at this "
                                 "moment.\r\n\r\nCopy it anyway?"),
                  vbYesNo | vbQuestion, QStringLiteral("List Being Sent")) == vbYes;
}

} // namespace

bool keepUnsavedList(const QString &path, const QString &caption, const QString &reason)
{
    const QString location = QStringLiteral("Form_QueryUnload in frmList");
    const QString said = reason + QStringLiteral(" The list '") + caption + QStringLiteral("' had not been saved: ");
    // howFar is non-empty only for a list whose build stopped early. It adds " (partial)" to the
    // base name and a sentence to the description.
    const QString howFar = PartialLists::howFar(path);
    const QString partial =
        howFar.isEmpty() ? QString() : QStringLiteral(" It is partial: its build stopped ") + howFar + u'.';
    try {
        // keptWorkName is given a predicate that tests names against the registry. SaveList runs
        // with reopen false, so no window opens as the session ends.
        const QString name = keptWorkName(howFar.isEmpty() ? caption : caption + QStringLiteral(" (partial)"),
                                          [](const QString &n) { return ListRegistryStore().contains(n); });
        if (SaveList(path, name, reason + partial, false)) {
            LogError(location, 0,
                     said + QStringLiteral("it is kept as the list '") + name + QStringLiteral("'.") + partial);
            return true;
        }
    } catch (const VbError &e) {
        LogError(location, e);
    }
    // Reached both when SaveList returns false and after a caught error, so each failure logs this
    // line.
    LogError(location, 0, said + QStringLiteral("it could not be kept."));
    return false;
}

bool SaveList(const QString &sourcePath, const QString &listName, const QString &description, bool reopen)
{
    ListEngineHost &host = listEngineHost();
    try {
        ListRegistryStore lists;
        // Names compare without regard to case: "test list a" overwrites
        // "Test List A", whose file it then takes.
        const std::optional<QString> registeredFile = lists.listPath(listName);
        if (registeredFile &&
            MsgBox(QStringLiteral("This name already exists, would you like to overwrite it?"), vbYesNo) == vbNo)
            return false;
        // An already registered name reuses its file. An empty registered path, or an unregistered
        // name, gets name + ".mdb", so "Spring" becomes "Spring.mdb".
        const QString fileName =
            registeredFile && !registeredFile->isEmpty() ? *registeredFile : listName + QStringLiteral(".mdb");
        checkListFileName(fileName);
        if (fileNameTooLong(ListFolder(), fileName)) {
            MsgBox(QStringLiteral("This name is too long. Please choose a shorter name."), vbExclamation);
            return false;
        }
        const QString target = ListFolder() + fileName;
        ProcessFileLock targetHold;
        // Both checks apply only when the source is a different file. targetHold then keeps the
        // target locked through the copy and the registry update, until the function returns.
        if (sourcePath != target &&
            (!holdListNotBeingSent(targetHold, target, listName, QStringLiteral("replaced"),
                                   QStringLiteral("Cannot Save List")) ||
             !copyWhileSentConfirmed(sourcePath)))
            return false;
        // A window that stays open keeps the file it shows.
        if (!CloseFormsByTag(target))
            return false;
        if (sourcePath != target) {
            try {
                Database::copyFile(sourcePath, target);
            } catch (const VbError &e) {
                MsgBox(QStringLiteral("Problem saving the new file!\r\n") + e.description());
                return false;
            }
            if (host.mailingWizardOpen())
                host.setMailingWizardListPath(target);
            // The registry row is written only after the copy succeeds, so a failed copy leaves
            // the registry as it was.
            lists.save(listName, fileName, description);
        }
        if (reopen)
            OpenListIntoWindow(listName);
        // Source paths containing "No Addresses" skip the display update and the mailing wizard
        // steps.
        if (!sourcePath.contains(QLatin1String("No Addresses"))) {
            host.UpdateListInPVDisplay(listName);
            if (ListWindow *active = asListWindow(host.activeForm()))
                host.setMailingWizardListPath(active->dtaAddresstarget().DatabaseName());
            if (host.mailingWizardOpen())
                host.ReturnValueGoNextPage(listName, description, 4);
        }
        return true;
    } catch (const VbError &e) {
        LogError(QStringLiteral("SaveList in mdlListActions"), e);
        MsgBox(QStringLiteral("Unable to save '") + listName + QStringLiteral("'.\r\n%1 - ").arg(e.number()) +
               e.description());
        return false;
    }
}

bool DeleteList(const QString &listName)
{
    ListEngineHost &host = listEngineHost();
    try {
        const QString fileName = GetListPath(listName);
        // An unknown list returns false without a message.
        if (fileName.isEmpty())
            return false;
        // An open message whose mail merge uses the list blocks the delete before any window is
        // closed or any lock is taken.
        for (MessageWindow *message : host.OpenMessageWindows()) {
            if (message->ListUsedInMailMergeForOpenMessage(listName)) {
                MsgBox(QStringLiteral("Cannot delete the '") + listName +
                           QStringLiteral("' list.\r\nThis list is currently being referenced by the '") +
                           message->Caption() +
                           QStringLiteral("' message.  \r\nPlease first change the Mail Merge setting for this "
                                          "message, which is \r\ncurrently open, before deleting the list."),
                       vbOKOnly | vbExclamation, QStringLiteral("Cannot Delete List"));
                return false;
            }
        }
        checkListFileName(fileName);
        const QString path = ListFolder() + fileName;
        // Every window on the list goes first, asking as its closing would;
        // one that stays open keeps the list.
        if (!CloseFormsByTag(path))
            return false;
        ProcessFileLock hold;
        if (!holdListNotBeingSent(hold, path, listName, QStringLiteral("deleted"), QStringLiteral("Cannot Delete List")))
            return false;
        // The file goes first. If its removal raises an error, the registry row and the display
        // stay as they were.
        Database::removeFile(path);
        // Earlier versions locked a list through this file beside it.
        QFile::remove(path + QStringLiteral(".lock"));
        ListRegistryStore().remove(listName);
        host.UpdateListInPVDisplay(listName);
        return true;
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("Unable to delete '") + listName + QStringLiteral("'.\r\n%1 - ").arg(e.number()) +
               e.description());
        LogError(QStringLiteral("DeleteList in mdlListActions"), e);
        return false;
    }
}

bool CloseFormsByTag(const QString &text)
{
    for (QWidget *window : Forms::loaded()) {
        if (Forms::tag(window).compare(text, Qt::CaseInsensitive) != 0)
            continue;
        unloadWindow(window);
        // A refusal shows as the window still being loaded after unloadWindow. The first refusal
        // ends the loop, so later matching windows stay open.
        if (Forms::loaded().contains(window))
            return false;
    }
    return true;
}

QString OpenListIntoWindow(const QString &listName)
{
    ListWindow *window = nullptr;
    try {
        const std::optional<QString> listPath = ListRegistryStore().listPath(listName);
        // Each of the three checks shows its own message and returns empty text before any window
        // exists.
        if (!listPath) {
            MsgBox(QStringLiteral("Could not locate ") + ListFolder());
            return {};
        }
        const QString path = ListFolder() + *listPath;
        if (!QFile::exists(path)) {
            MsgBox(QStringLiteral("Could not locate ") + path);
            return {};
        }
        if (!isListFile(path)) {
            MsgBox(QStringLiteral("Could not Open list: ") + listName + QStringLiteral("\r\nThe file ") + path +
                   QStringLiteral(" is not a list."));
            return {};
        }
        window = listEngineHost().newListWindow();
        if (!window)
            return {};
        ListDataControl &data = window->dtaAddresstarget();
        data.setDatabaseName(path);
        data.setRecordSource(QStringLiteral("SELECT * FROM AddressList ORDER BY EAddress"));
        data.setRecordsetType(1);
        window->widget()->setWindowTitle(listName);
        Forms::setTag(window->widget(), path);
        window->widget()->show();
        data.Refresh();
        Database list = Database::open(path);
        // moveLastAndFirst is skipped on a list with no rows. The list file is opened separately
        // just to ask this and is closed again.
        const bool hasRows = list.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM AddressList)")).toBool();
        list.close();
        if (hasRows)
            data.moveLastAndFirst();
        return window->widget()->windowTitle();
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("Could not Open list: ") + listName + QStringLiteral("\r\n%1 - ").arg(e.number()) +
               e.description());
        // A window created before the error is unloaded, so a half-set-up window is not left open.
        if (window)
            unloadWindow(window->widget());
        return {};
    }
}

QString GetListPath(const QString &listName)
{
    return ListRegistryStore().listPath(listName).value_or(QString());
}

ListObjects ListObjectRoutines()
{
    // The open and delete wrappers drop the return values of those functions.
    return {.SaveList = SaveList,
            .OpenListIntoWindow = [](const QString &name) { OpenListIntoWindow(name); },
            .DeleteList = [](const QString &name) { DeleteList(name); }};
}
