/*
 * Implements the shared fixture and helpers for the import tests. ImportWizardPrompts makes itself
 * the prompt responder while it lives, drives or records the import wizard, extraction wizard,
 * summary box, criteria builder and table view windows as they are requested, and passes every
 * other request to the scripted prompts; its destructor hands responding back to those prompts.
 * DBImportTest builds a test home with a settings file, program state, system database, list
 * engine host and the import commands, and deletes any list windows when it ends. ImportWindowHand
 * works a real frmDBImportWiz with mouse and key events on widgets found by object name, and the
 * free helpers read list databases, list windows and a folder's open files.
 */
#include "dbimportfixture.h"

#include "common/programfolders.h"
#include "common/stores/systemdatabase.h"
#include "import/emailwizardcontroller.h"
#include "import/frmdbimportwiz.h"
#include "import/frmemailwizard.h"
#include "listwin/criteriabuilder.h"
#include "listwin/frmaskbox.h"
#include "listwin/frmlist.h"
#include "platform/db/database.h"
#include "platform/ui/forms.h"
#include "shell/listenginehost.h"
#include "shell/settingsfile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The texts of a window's labels and frames that are shown, one to a line,
// in the order the window makes them.
QString shownText(QWidget &window)
{
    // isVisibleTo judges each child relative to the window, so children hidden themselves or
    // inside a hidden parent are left out.
    QStringList lines;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            lines << label->text();
        else if (auto *frame = qobject_cast<QGroupBox *>(widget))
            lines << frame->title();
    }
    return lines.join(u'\n');
}

} // namespace

ImportWizardPrompts::ImportWizardPrompts(ScriptedPrompts &prompts, ListOperations &operations)
    : m_prompts(prompts)
    , m_operations(operations)
{
    // From here every prompt comes to this object until it is destroyed.
    setPromptResponder(this);
}

ImportWizardPrompts::~ImportWizardPrompts()
{
    // Hands responding back to the scripted prompts, not to whatever responder was set before.
    setPromptResponder(&m_prompts);
}

PromptAnswer ImportWizardPrompts::answer(const PromptRequest &request)
{
    // driveWindow takes precedence over drive; with neither set, or no wizard controller loaded,
    // the request gets an empty answer.
    if (request.kind == PromptKind::Window && request.text == QLatin1String("frmDBImportWiz")) {
        if (driveWindow && DBImportWizardController::loaded()) {
            // The window lives only for this call and is destroyed when the driver returns.
            frmDBImportWiz window(*DBImportWizardController::loaded());
            window.show();
            driveWindow(window);
            return {};
        }
        if (drive && DBImportWizardController::loaded())
            drive(*DBImportWizardController::loaded());
        return {};
    }
    // Without a driver or a loaded controller, this request falls through to the scripted prompts
    // at the end.
    if (request.kind == PromptKind::Window && request.text == QLatin1String("frmEmailWizard") &&
        driveExtractionWindow && EmailWizardController::loaded()) {
        frmEmailWizard window(*EmailWizardController::loaded());
        window.show();
        driveExtractionWindow(window);
        return {};
    }
    if (request.kind == PromptKind::Window && request.text == QLatin1String("frmAskBox")) {
        // The title is recorded, the box's shown texts captured, then Enter must accept it as its
        // OK button would.
        summaryTitles << m_operations.summary().ActionTitle;
        frmAskBox box(m_operations.summary());
        box.show();
        summariesShown << shownText(box);
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(box.result(), QDialog::Accepted) << "Enter presses the summary's OK";
        return {};
    }
    if (request.kind == PromptKind::Window && request.text == QLatin1String("frmSQLQuery")) {
        // Looks for the builder among top-level widgets by name; each match adds one list, read
        // from its first field combo, to builderFields.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == request.text) {
                window->show(); // the builder fills its lists when it first shows
                QStringList fields;
                if (auto *first = window->findChild<QComboBox *>(QStringLiteral("lstField1_0"))) {
                    for (int i = 0; i < first->count(); ++i)
                        fields << first->itemText(i);
                }
                builderFields << fields;
                window->hide();
            }
        }
        return {};
    }
    if (request.kind == PromptKind::Window && request.text == QLatin1String("frmTableView")) {
        // Only the title is recorded; no table window is shown.
        tableViews << request.title;
        return {};
    }
    // Every other request gets its answer from the scripted prompts.
    return m_prompts.answer(request);
}

DBImportTest::DBImportTest()
{
    home.makeDataFolders();
    // The settings file lives in the test home; state owns it, and the destructor clears the
    // program state pointer to it.
    state.settingsFile = std::make_unique<SettingsFile>(home.file(QStringLiteral("Plenvox.ini")));
    setProgramState(&state);
    CreateSystemDatabase(SystemDatabasePath(), true, false);
    setListEngineHost(&host);
    registerImportCommands(frame.commands(), imports);
}

DBImportTest::~DBImportTest()
{
    // The host goes first; each list window's changed flag is cleared before the window is
    // deleted.
    setListEngineHost(nullptr);
    for (QWidget *w : Forms::named(QStringLiteral("frmList"))) {
        if (auto *list = qobject_cast<frmList *>(w))
            list->controller().mbDataChanged = false;
        delete w;
    }
    setProgramState(nullptr);
}

QString DBImportTest::criteriaBuilder(const QString &tblName, bool wiz, const QString &fName, const QString &start,
                                      const QStringList &fields)
{
    // Records each call: the table name, marked with "|wizard" for a wizard call, and the fields
    // offered.
    asked << tblName + (wiz ? "|wizard" : "");
    offeredFields << fields;
    if (criteriaWindow)
        return ShowSQLDialog(tblName, wiz, fName, start, fields);
    // A null criterion returns start unchanged; an empty but non-null criterion returns an empty
    // text.
    return criterion.isNull() ? start : criterion;
}

QString DBImportTest::folderWith(const QString &name, const QStringList &fixtures) const
{
    const QString folder = home.file(name);
    QDir().mkpath(folder);
    for (const QString &fixture : fixtures) {
        // Each fixture is copied under its bare file name; QFile::copy does not overwrite a file
        // already there.
        const QString target = folder + QLatin1Char('/') + QFileInfo(fixture).fileName();
        QFile::copy(fixturePath(fixture), target);
        // Copying keeps the fixture's permissions, so owner write is added to let the import
        // change the copy.
        QFile::setPermissions(target, QFileInfo(target).permissions() | QFileDevice::WriteOwner);
    }
    return folder;
}

void DBImportTest::chooseSource(Wiz &wizard, int type, const QString &folder, const QString &file)
{
    // The wizard is activated first; the file is then chosen by its index in the browser's list,
    // which is -1 when it is not listed.
    wizard.activate();
    wizard.lstDBTypes_Click(type);
    wizard.HandleImportWizardButton(Wiz::Next);
    wizard.dirSource_Click(folder);
    if (!file.isEmpty())
        wizard.filSource_Click(int(wizard.browser().files().indexOf(file)));
}

int DBImportTest::fieldRow(const Wiz &wizard, const QString &name)
{
    // -1 when the field is not in the list.
    return int(wizard.lstFields().indexOf(name));
}

void DBImportTest::drop(Wiz &wizard, const QString &field, Wiz::Tray tray)
{
    // Selecting the field and then dropping on the tray does what a drag of that field would.
    wizard.setCurrentField(fieldRow(wizard, field));
    wizard.dropOnTray(tray);
}

QStringList DBImportTest::rows(const QString &path, const QStringList &columns)
{
    QStringList out;
    Database db = Database::open(path);
    QStringList quoted;
    for (const QString &c : columns)
        quoted << quoteIdentifier(c);
    // Columns are quoted, rows come in rowid order, and each row's values are joined with a bar.
    for (Recordset r = db.openRecordset(QStringLiteral("SELECT ") + quoted.join(QLatin1Char(',')) +
                                        QStringLiteral(" FROM AddressList ORDER BY rowid"));
         !r.eof(); r.moveNext()) {
        QStringList values;
        for (int i = 0; i < columns.size(); ++i)
            values << r.value(i).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

QStringList DBImportTest::columns(const QString &path)
{
    Database db = Database::open(path);
    return db.tableDef(QStringLiteral("AddressList")).columnNames();
}

QStringList DBImportTest::captions()
{
    QStringList out;
    // Captions come in the order Forms::named returns the list windows.
    for (QWidget *w : Forms::named(QStringLiteral("frmList")))
        out << w->windowTitle();
    return out;
}

QListWidget *ImportWindowHand::list(const char *name) const
{
    auto *found = m_window.findChild<QListWidget *>(QLatin1String(name));
    // EXPECT, unlike ASSERT, lets a missing list fail the test while the helper still returns,
    // with null.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QListWidgetItem *ImportWindowHand::item(const char *listName, const QString &text) const
{
    const QList<QListWidgetItem *> found = list(listName)->findItems(text, Qt::MatchExactly);
    // Exactly one exact match is expected; value(0) gives null when there is none.
    EXPECT_EQ(found.size(), 1) << listName << " " << text.toStdString();
    return found.value(0);
}

void ImportWindowHand::click(QListWidget *list, QListWidgetItem *item)
{
    if (!list || !item)
        return;
    // Scrolling first puts the item's rect inside the viewport, so the click at its centre lands
    // on it.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

void ImportWindowHand::click(const char *listName, const QString &row)
{
    click(list(listName), item(listName, row));
}

void ImportWindowHand::click(const char *listName, int row)
{
    click(list(listName), list(listName)->item(row));
}

void ImportWindowHand::open(const char *listName, const QString &row)
{
    // A double click as the window system delivers it: a click, then the
    // second press as a double click and its release.
    QListWidget *view = list(listName);
    QListWidgetItem *at = item(listName, row);
    if (!view || !at)
        return;
    view->scrollToItem(at);
    const QPoint point = view->visualItemRect(at).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, point);
}

void ImportWindowHand::press(DBImportWizardController::Button button)
{
    // Buttons are named cmdWizard_ plus the button's integer value, so a value of 3 gives
    // cmdWizard_3.
    press(QStringLiteral("cmdWizard_%1").arg(int(button)).toLatin1().constData());
}

void ImportWindowHand::press(const char *name)
{
    auto *button = m_window.findChild<QPushButton *>(QLatin1String(name));
    // An ASSERT here returns only from press, not from the calling test.
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

void ImportWindowHand::tick(const QString &field)
{
    // Space on the current field toggles its check.
    click("lstFields", field);
    QTest::keyClick(list("lstFields"), Qt::Key_Space);
}

void ImportWindowHand::key(const QString &field, Qt::Key key)
{
    click("lstFields", field);
    QTest::keyClick(list("lstFields"), key);
}

bool ImportWindowHand::drag(const QString &field, const char *trayName)
{
    // The press that starts a drag selects the field; the view then asks its
    // model for the data of the selected rows, as Qt's drag start does.
    QListWidget *fields = list("lstFields");
    click("lstFields", field);
    // The model's mime data is owned here, since no real drag takes it over.
    const std::unique_ptr<QMimeData> data(fields->model()->mimeData(fields->selectionModel()->selectedIndexes()));
    auto *tray = m_window.findChild<QLabel *>(QLatin1String(trayName));
    if (!data || !tray)
        return false;
    const QPoint at = tray->rect().center();
    const Qt::DropActions actions = fields->model()->supportedDragActions();
    // The enter event goes first, and a tray that refuses it gets no drop, as in a real drag.
    QDragEnterEvent enter(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tray, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tray, &drop);
    // True only when both the enter and the drop were accepted.
    return drop.isAccepted();
}

QString ImportWindowHand::trayText(const char *trayName) const
{
    QCoreApplication::processEvents(); // the window redraws from the wizard
    auto *tray = m_window.findChild<QLabel *>(QLatin1String(trayName));
    // Empty when the window has no label of that name.
    return tray ? tray->text() : QString();
}

QStringList DBImportTest::listPaths()
{
    QStringList out;
    for (QWidget *w : Forms::named(QStringLiteral("frmList")))
        out << asListWindow(w)->dtaAddresstarget().DatabaseName();
    return out;
}

QStringList openFilesIn(const QString &folder)
{
    // The trailing slash keeps a folder whose name starts the same from matching, and the
    // canonical path matches the resolved targets of the descriptor links.
    const QString prefix = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    QStringList open;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System also lists links to sockets and pipes; their targets never start with the
    // prefix.
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(prefix))
            open << QFileInfo(target).fileName();
    }
    return open;
}

void writeText(const QString &path, const QByteArray &content)
{
    // Parent folders are made first; the file is truncated, and an ASSERT failure returns from
    // this helper only.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}
