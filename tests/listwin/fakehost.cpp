/*
 * FakeHost registers itself as both the main-window services and the list engine host while a test
 * runs. Each request the engine makes is recorded in its public lists and counters for the test to
 * read afterwards. Each list window it creates becomes the active form.
 */
#include "fakehost.h"

#include "platform/ui/forms.h"

FakeListWindow::FakeListWindow()
{
    setObjectName(QStringLiteral("frmList"));
    setAttribute(Qt::WA_DeleteOnClose);
    Forms::load(this);
}

FakeHost::FakeHost()
{
    setMainWindowServices(this);
    setListEngineHost(this);
}

FakeHost::~FakeHost()
{
    // Both registrations are cleared first. Then every form still loaded is deleted, and that
    // includes the FakeListWindows made by showList and newListWindow, since their constructor
    // loads them.
    setListEngineHost(nullptr);
    setMainWindowServices(nullptr);
    for (QWidget *w : Forms::loaded())
        delete w;
}

void FakeHost::showList(QString &path)
{
    shownLists << path;
    auto *window = new FakeListWindow;
    window->data.databaseName = path;
    // Captions are numbered in turn: the first shown list is "Untitled Mailing List 1". A path
    // containing "(No Addresses)" gets that suffix after the number.
    QString caption = QStringLiteral("Untitled Mailing List %1").arg(++windowCount);
    if (path.contains(QLatin1String("(No Addresses)")))
        caption += QStringLiteral(" (No Addresses)");
    window->setWindowTitle(caption);
    Forms::setTag(window, path);
    active = window;
}

QList<MessageWindow *> FakeHost::OpenMessageWindows()
{
    QList<MessageWindow *> list;
    for (const auto &m : messages)
        list << m.get();
    return list;
}

ListWindow *FakeHost::newListWindow()
{
    auto *window = new FakeListWindow;
    active = window;
    return window;
}

QString FakeHost::ShowSQLDialog(const QString &tblName, bool wiz, const QString &fName, const QString &strInitSQL)
{
    sqlDialogCalls << QStringLiteral("%1|%2|%3|%4").arg(tblName).arg(wiz).arg(fName, strInitSQL);
    // Queued answers are used first in, first out. Once they run out, the dialog returns the
    // initial SQL unchanged, as if accepted untouched.
    return sqlDialogAnswers.isEmpty() ? strInitSQL : sqlDialogAnswers.takeFirst();
}
