/*
 * Runs the merge, clean, duplicate search, filter and export commands over the open list windows.
 * Each command checks how many list windows are open, lets chooseAndRun pick the lists (by asking,
 * or by the default pair), and passes their paths to the engine in run. It then reads
 * ListOperationResult: a path opens in a new window with a summary box, while a code starting with
 * '<' ends the command or becomes a message. m_summary is filled first by run and then by
 * ListSummary.
 */
#include "listwin/listoperations.h"

#include "listwin/frmlist.h"
#include "listwin/listwindowopener.h"

#include "listwin/listenginecalls.h"
#include "platform/apppath.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "shell/mdimain.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kWholeTable = QStringLiteral("AddressList");

// An engine answer that is not a list path: empty, or an outcome code such as "<Cancel" or "<No
// Records".
bool isStatus(const QString &result)
{
    return result.isEmpty() || result.startsWith(QLatin1Char('<'));
}

// The reason of an engine answer "<Error: reason"; empty for other answers.
QString failureReason(const QString &result)
{
    const QLatin1String error("<Error:");
    return result.startsWith(error) ? result.mid(error.size()).trimmed() : QString();
}

// Made absolute against the working directory, so a relative target and an absolute source naming
// one file compare equal.
QString absolutePath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

ListOperations::ListOperations(ListWindowOpener &opener)
    : m_opener(opener)
{}

// Only list windows carrying a tag, which holds the list's path, count. An untagged window is
// never offered and does not count toward the two-list minimum.
QList<frmList *> ListOperations::listWindows()
{
    QList<frmList *> windows;
    for (QWidget *window : Forms::named(QString::fromLatin1(FormNames::List)))
        if (auto *list = qobject_cast<frmList *>(window); list && !Forms::tag(list).isEmpty())
            windows << list;
    return windows;
}

QList<OpenListEntry> ListOperations::openLists()
{
    QList<OpenListEntry> lists;
    for (frmList *window : listWindows())
        lists.append({window->windowTitle(), Forms::tag(window)});
    return lists;
}

frmList *ListOperations::activeList() const
{
    return qobject_cast<frmList *>(m_opener.frame().activeForm());
}

// With direct, nothing is asked and the default choice's indices are used; QList::value gives an
// empty entry for an index outside lists. A cancel leaves "<Cancel", which every caller treats as
// a status code.
bool ListOperations::chooseAndRun(ListOperation operation, bool direct)
{
    const QList<OpenListEntry> lists = openLists();
    ListOperationChoice choice; // with two lists open: the earlier loaded first
    if (!direct) {
        const std::optional<ListOperationChoice> chosen = askListOperationChoice(operation, lists);
        if (!chosen) {
            ListOperationResult = QStringLiteral("<Cancel");
            return false;
        }
        choice = *chosen;
    }
    run(operation, lists.value(choice.first), lists.value(choice.second));
    return true;
}

// The captions go into the summary before the engine runs, so a later ListSummary names the lists
// used even when the engine answers a code. Only the three cases below set ListOperationResult.
void ListOperations::run(ListOperation operation, const OpenListEntry &first, const OpenListEntry &second)
{
    m_summary.SecondaryList = first.caption;
    m_summary.TertiaryList = second.caption;
    switch (operation) {
    case ListOperation::Merge: {
        MergeAccount rows;
        ListOperationResult = gMergeLists(first.path, second.path, &rows);
        m_summary.RowsAccount = rows.text(first.caption, second.caption);
        return;
    }
    case ListOperation::Clean:
        ListOperationResult = gCleanList(first.path, second.path);
        return;
    case ListOperation::FindDuplicates:
        ListOperationResult = gFindDuplicates(first.path, second.path);
        return;
    }
}

frmList *ListOperations::openResultWindow(const QString &path)
{
    return m_opener.openListWindow(path, kWholeTable, m_opener.nextUntitledCaption(), true);
}

void ListOperations::MergeLists()
{
    try {
        // Cleared first so captions and a rows account left by an earlier operation do not reach
        // this summary box.
        m_summary.SecondaryList.clear();
        m_summary.TertiaryList.clear();
        m_summary.RowsAccount.clear();
        const int open = int(listWindows().size());
        if (open < 2) {
            MsgBox(QStringLiteral("You must have at least two lists open to complete this operation"),
                   vbOKOnly | vbExclamation);
            return;
        }
        // With exactly two lists open nothing is asked; a cancel or an engine code then ends the
        // command silently.
        chooseAndRun(ListOperation::Merge, open == 2);
        if (isStatus(ListOperationResult))
            return;
        openResultWindow(ListOperationResult);
        ListSummary(ListOperationResult, listOperationTexts(ListOperation::Merge).summaryTitle);
    } catch (const VbError &e) {
        reportFailure(QStringLiteral("MergeLists"), e);
    }
}

void ListOperations::cleanList()
{
    const QString title = listOperationTexts(ListOperation::Clean).summaryTitle;
    const QString noResults = QStringLiteral("Clean returned no results.");
    try {
        if (listWindows().size() < 2) {
            MsgBox(QStringLiteral("You must have at least two lists open for this operation"),
                   vbOKOnly | vbExclamation);
            return;
        }
        if (!chooseAndRun(ListOperation::Clean, false))
            return;
        const QString &result = ListOperationResult;
        // The order of these tests matters: empty and "<Error" answers give the no-results box,
        // "<Cancel" ends silently, and any other code shows the summary with "no records".
        if (result.isEmpty() || result.startsWith(QLatin1String("<Error"))) {
            MsgBox(noResults);
            return;
        }
        if (result.startsWith(QLatin1String("<Cancel")))
            return;
        if (result.startsWith(QLatin1Char('<'))) {
            ListSummary(QString(), title);
            return;
        }
        frmList *window = openResultWindow(result);
        // A clean that keeps no rows still yields a file; its window closes again at once and the
        // user gets the same no-results box.
        if (window->controller().model().recordCount() == 0) {
            window->controller().mbDataChanged = false; // nothing to offer for saving
            unloadWindow(window);
            MsgBox(noResults);
            return;
        }
        window->UpdateCount();
        ListSummary(result, title);
    } catch (const VbError &e) {
        reportFailure(QStringLiteral("cleanList"), e);
    }
}

void ListOperations::findDuplicates()
{
    try {
        m_summary.SecondaryList.clear();
        m_summary.TertiaryList.clear();
        const QList<frmList *> windows = listWindows();
        // A window whose model has no open database cannot be searched, so both counts must reach
        // two.
        int withDatabase = 0;
        for (frmList *window : windows)
            if (window->controller().model().isOpen())
                ++withDatabase;
        if (windows.size() < 2 || withDatabase < 2) {
            MsgBox(QStringLiteral("You must have at least two lists open to complete this operation"),
                   vbOKOnly | vbExclamation);
            return;
        }
        const bool direct = windows.size() == 2;
        chooseAndRun(ListOperation::FindDuplicates, direct);
        // This box appears only when nothing was asked; after a chosen pair, "<No Records" falls
        // to the status test below and ends silently. It is tested before isStatus, which would
        // swallow it.
        if (direct && ListOperationResult.startsWith(QLatin1String("<No Records"))) {
            MsgBox(QStringLiteral("The search returned no records."));
            return;
        }
        // The engine gives its reason without telling the user itself.
        if (const QString reason = failureReason(ListOperationResult); !reason.isEmpty()) {
            MsgBox(reason, vbOKOnly | vbExclamation, listOperationTexts(ListOperation::FindDuplicates).caption);
            return;
        }
        if (isStatus(ListOperationResult))
            return;
        openResultWindow(ListOperationResult);
        ListSummary(ListOperationResult, listOperationTexts(ListOperation::FindDuplicates).summaryTitle);
    } catch (const VbError &e) {
        reportFailure(QStringLiteral("findDuplicates"), e);
    }
}

void ListOperations::filterList()
{
    const QString title = QStringLiteral("Record Selection Summary");
    try {
        if (listWindows().isEmpty()) {
            MsgBox(QStringLiteral("You must have a list open for this operation"), vbOKOnly | vbExclamation);
            return;
        }
        frmList *active = activeList();
        // The active form may be some other kind of window; the command then does nothing.
        if (!active)
            return;
        m_summary.SecondaryList = active->windowTitle();
        // The active window's caption becomes the summary's source before the engine call, and the
        // empty filter leaves the criteria to be asked for.
        QString result = gFilterList(Forms::tag(active), QString());
        if (result.startsWith(QLatin1String("<No Records"))) {
            ListSummary(QString(), title);
            return;
        }
        if (result.isEmpty() || result.contains(QLatin1String("<Cancel")))
            return;
        m_opener.showList(result);
        if (!result.isEmpty())
            ListSummary(result, title);
    } catch (const VbError &e) {
        reportFailure(QStringLiteral("filterList"), e);
    }
}

void ListOperations::exportList()
{
    frmList *active = activeList();
    if (!active) {
        MsgBox(QStringLiteral("You must have a list open for this operation"), vbOKOnly | vbExclamation);
        return;
    }
    const QString source = Forms::tag(active);
    // The question about an existing file is asked below, once the default
    // extension has been added.
    const PromptAnswer answer =
        ask({.kind = PromptKind::SaveFile,
             .title = QStringLiteral("Export List"),
             .filter = QStringLiteral("Text database files (*.csv;*.txt)|*.csv;*.txt|All files (*.*)|*.*"),
             .directory = AppPath(),
             .confirmOverwrite = false});
    QString target = answer.accepted() ? answer.text : QString();
    if (target.isEmpty())
        return;
    // Only a file name without any dot gets ".csv": "names" becomes "names.csv", while "names.v2"
    // is kept as typed.
    if (!QFileInfo(target).fileName().contains(QLatin1Char('.')))
        target += QStringLiteral(".csv");
    if (absolutePath(target) == absolutePath(source)) {
        MsgBox(QStringLiteral("A list cannot be exported onto its own file. Please choose another file."),
               vbOKOnly | vbExclamation, QStringLiteral("Export List"));
        return;
    }
    // No is the default button, so pressing Enter keeps the existing file.
    if (QFile::exists(target) &&
        MsgBox(QFileInfo(target).fileName() + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
               vbYesNo | vbExclamation | vbDefaultButton2, QStringLiteral("Export List")) != vbYes)
        return;
    try {
        gExportList(source, target);
    } catch (const VbError &e) {
        MsgBox(e.description());
    }
}

void ListOperations::ListSummary(const QString &name, const QString &act)
{
    // No summary is shown without an active list window, nor when no open window's tag matches the
    // named path. An empty name stands for an operation that made no list.
    if (!activeList())
        return;
    if (name.isEmpty()) {
        m_summary.PrimaryList = QStringLiteral("no records");
    } else {
        const QList<frmList *> windows = listWindows();
        const auto found = std::find_if(windows.cbegin(), windows.cend(),
                                        [&name](frmList *window) { return Forms::tag(window) == name; });
        if (found == windows.cend())
            return;
        m_summary.PrimaryList = (*found)->windowTitle();
    }
    m_summary.ActionTitle = act;
    showListActionSummary(m_summary);
}

MainProgramHost::ListWindows lentListWindows(ListWindowOpener &opener, ListOperations &operations)
{
    // The callbacks capture the opener and the operations by reference, so both must outlive the
    // returned table. askBox hands out the summary this object keeps filling.
    return {.newListWindow = [&opener]() -> ListWindow * { return opener.newListWindow(); },
            .showList = [&opener](QString &path) { opener.showList(path); },
            .keepList = [&opener](const QString &path, const QString &reason) { opener.keepList(path, reason); },
            .askBox = [&operations]() -> AskBox * { return &operations.summary(); }};
}
