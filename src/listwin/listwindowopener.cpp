/*
 * Creates list windows inside the main frame and fills them: each new frmList gets the shared save
 * chooser, is loaded into the frame's MDI area and placed, then tagged with its file and opened
 * through its controller before it is shown. Untitled captions come from the single counter
 * m_untitledCount, which createEmptyList, showList and keepList each advance. Result lists arrive
 * as a file path or as a status text containing "<"; showList turns the status texts away, and
 * keepList stores a result that no window shows.
 */
#include "listwin/listwindowopener.h"

#include "listwin/frmlist.h"
#include "listwin/listactions.h"

#include "common/databasequeries.h"
#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "listdb/listdatabase.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "shell/mdimain.h"

#include <QFile>
#include <QMdiArea>

namespace {

const QString kUntitledList = QStringLiteral("Untitled Mailing List ");
const QString kWholeTable = QStringLiteral("AddressList");

bool hasRows(const QString &path)
{
    return CountRecords(path, QStringLiteral("AddressList"), QStringLiteral("EAddress")) > 0;
}

// A new window goes a step down and right of the last one, within the
// area's view; the area's own placement would look for free room and put
// it beyond the right edge once the view is full.
void placeInView(const QMdiArea &area, QWidget &window)
{
    constexpr int step = 24;
    // The window was just added, so the first one is at offset 0; with three windows shown is 2
    // and the offset 48.
    const int shown = int(area.subWindowList().size()) - 1;
    const QSize room = area.viewport()->size() - window.size();
    // The offset wraps within the free room: an offset of 48 in 40 pixels of room gives 8; no room
    // puts the window at 0.
    const int x = room.width() > 0 ? (shown * step) % room.width() : 0;
    const int y = room.height() > 0 ? (shown * step) % room.height() : 0;
    window.move(x, y);
}

// A result list's caption: the rows without an address say so.
QString resultCaption(const QString &untitled, const QString &path)
{
    // The marker is read from the result file's path.
    return path.contains(QLatin1String("(No Addresses)")) ? untitled + QStringLiteral(" (No Addresses)") : untitled;
}

bool anyListWindow()
{
    // True when any loaded form has the list window's form name.
    return !Forms::named(QString::fromLatin1(FormNames::List)).isEmpty();
}

} // namespace

ListWindowOpener::ListWindowOpener(mdiMain &frame, ListSaveChooser saveChooser)
    : m_frame(frame)
    , m_saveChooser(std::move(saveChooser))
{}

frmList *ListWindowOpener::newListWindow()
{
    auto *window = new frmList(m_saveChooser, &m_frame);
    m_frame.loadDocumentWindow(window);
    placeInView(*m_frame.mdiArea(), *window);
    return window;
}

frmList *ListWindowOpener::openListWindow(const QString &path, const QString &recordSource, const QString &caption,
                                          bool dataChanged)
{
    frmList *window = newListWindow();
    Forms::setTag(window, path);
    try {
        window->controller().open(path, recordSource, caption, dataChanged);
    } catch (const VbError &) {
        // The flag is cleared before deletion so the half-opened window does not count as a
        // changed list; the error then goes on to the caller.
        window->controller().mbDataChanged = false;
        delete window;
        throw;
    }
    window->showDocument();
    m_frame.mdiArea()->setActiveSubWindow(window);
    return window;
}

int ListWindowOpener::getCaptionNumber()
{
    // The counter is a qint16: at 32767 it raises Overflow instead of wrapping.
    if (m_untitledCount == std::numeric_limits<qint16>::max())
        raiseError(VbErr::Overflow, QStringLiteral("Overflow"));
    return ++m_untitledCount;
}

QString ListWindowOpener::nextUntitledCaption()
{
    return kUntitledList + QString::number(getCaptionNumber());
}

QString ListWindowOpener::createEmptyList()
{
    const QString path = ListEngine::CreateBlankDatabase();
    openListWindow(path, kWholeTable, nextUntitledCaption(), false);
    return kUntitledList;
}

void ListWindowOpener::showList(QString &path)
{
    // Any path with "<" is a status text: a box shows only when it mentions an error and not a
    // cancel, and the path is cleared either way.
    if (path.contains(QLatin1Char('<'))) {
        if (!path.contains(QLatin1String("Cancel"), Qt::CaseInsensitive) &&
            path.contains(QLatin1String("Error"), Qt::CaseInsensitive))
            MsgBox(QStringLiteral("Problem displaying mail list"), vbOKOnly | vbExclamation);
        path.clear();
        return;
    }
    // The number is taken also by a list that comes out empty while no other
    // list is open, which gets no window.
    QString caption = nextUntitledCaption();
    // An empty result is refused only while no list window is open; with one open, an empty result
    // still gets a window.
    if (!anyListWindow() && !hasRows(path)) {
        MsgBox(QStringLiteral("The resulting list is empty"), vbOKOnly | vbExclamation);
        return;
    }
    try {
        // Opened as changed, so a close offers to save the result.
        openListWindow(path, kWholeTable, resultCaption(caption, path), true);
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("Problem displaying mail list\r\n") + e.description(), vbOKOnly | vbExclamation);
        path.clear();
    }
}

void ListWindowOpener::keepList(const QString &path, const QString &reason)
{
    // A window that shows it keeps it.
    for (QWidget *window : Forms::named(QString::fromLatin1(FormNames::List)))
        if (Forms::tag(window) == path)
            return;
    // The kept list takes a new caption number.
    keepUnsavedList(path, resultCaption(nextUntitledCaption(), path), reason);
}

void ListWindowOpener::ShowListFromName(const QString &name)
{
    const std::optional<QString> file = ListRegistryStore().listPath(name);
    // With no registry entry the path is the bare folder, which the file test below keeps from
    // matching a window.
    const QString path = ListFolder() + file.value_or(QString());
    for (QWidget *window : Forms::loaded()) {
        // Every loaded form is searched, compared without regard to case.
        if (file && Forms::tag(window).compare(path, Qt::CaseInsensitive) == 0) {
            window->setFocus();
            return;
        }
    }
    // A registered name whose file is gone gets a box and no window.
    if (!file || !QFile::exists(path)) {
        MsgBox(QStringLiteral("Cannot open the '") + name +
                   QStringLiteral("' list.\r\nThe corresponding address file, '") + path +
                   QStringLiteral("', was not found."),
               vbOKOnly | vbExclamation);
        return;
    }
    openListWindow(path, kWholeTable, name, false);
}
