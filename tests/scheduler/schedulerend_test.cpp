// The system asks the scheduler to end (SIGTERM, SIGINT, SIGHUP) whatever
// it shows: a box of the backup window, a backup's copy under way, a common
// dialog, its own exit question. The scheduler runs as main() runs it, the
// user's hand opens what is in front, the signal comes through the
// program's own handler; the scheduler ends, frees its lock for the next
// one, and names what the end answered.
#include "schedulefixture.h"

#include "scheduler/frmactivityschedule.h"
#include "scheduler/schedulerlock.h"
#include "scheduler/schedulerprogram.h"

#include "backup/backupcontroller.h"
#include "backup/backupcopy.h"
#include "backup/frmbackup.h"
#include "platform/terminationsignal.h"
#include "support/shownwindow.h"
#include "support/testhome.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <functional>

namespace {

// What the user's hand does, each step once the window it needs is there,
// from the scheduler's own event loop. A step may open a box whose loop runs
// the next steps.
class Hand
{
  public:
    Hand()
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this] { next(); });
        m_watch.start(0);
    }
    Hand &when(std::function<bool()> ready, std::function<void()> act)
    {
        m_steps.push_back({std::move(ready), std::move(act)});
        return *this;
    }
    // The next step, at once after the one before.
    Hand &then(std::function<void()> act)
    {
        return when([] { return true; }, std::move(act));
    }
    bool done() const { return m_steps.empty(); }

  private:
    struct Step
    {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // The act runs outside the watch's own call, so that the watch goes on
    // in the loop of a box the act opens (a timer never fires within its
    // own call).
    void next()
    {
        if (m_acting || m_steps.empty() || !m_steps.front().ready())
            return;
        m_acting = true;
        QTimer::singleShot(0, [this, act = m_steps.front().act] {
            m_acting = false;
            act();
        });
        m_steps.pop_front();
    }

    QTimer m_watch;
    std::deque<Step> m_steps;
    bool m_acting = false;
};

bool inFront(const char *className)
{
    const QWidget *front = QApplication::activeModalWidget();
    return front && front->isVisible() && front->inherits(className);
}

bool listMenuShown()
{
    const auto *window = shown<frmActivitySchedule>();
    return window && QApplication::activePopupWidget() == window->listMenu();
}

// Opens the list menu by its key, as the user does, and presses a command's
// letter in it.
Hand &listMenuCommand(Hand &hand, Qt::Key letter)
{
    return hand
        .then([] {
            QTableWidget *list = shown<frmActivitySchedule>()->list();
            list->setFocus();
            QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        })
        .when([] { return listMenuShown(); }, [letter] { QTest::keyClick(QApplication::activePopupWidget(), letter); });
}

// Opens the backup window from the list menu ("&Backup Plenvox").
Hand &openBackupWindow(Hand &hand)
{
    return listMenuCommand(hand, Qt::Key_B).when([] { return shown<frmBackup>() != nullptr; }, [] {});
}

struct EndCase
{
    const char *name;
    // What the hand opens, from the scheduler's window shown and active; the
    // signal is raised through raiseIt once it is in front.
    std::function<void(Hand &, const std::function<void()> &raiseIt)> open;
    // What Errors.log names, each once, after the reason: the questions
    // with their answers, the windows the end closed, what was not made.
    QStringList named;
};

const QString kBackupWindowNamed =
    QStringLiteral("Closed as its close box closes it, answering Cancel: PROMPT Backup Manager: [window] frmBackup");

const EndCase kCases[] = {
    {"BackupQuestion",
     [](Hand &hand, const std::function<void()> &raiseIt) {
         openBackupWindow(hand)
             .then([] { QTest::mouseClick(shown<frmBackup>()->findChild<QPushButton *>("cmdBackup"), Qt::LeftButton); })
             .when([] { return inFront("QMessageBox"); }, raiseIt);
     },
     {"Answered Cancel, which changes nothing: PROMPT Folder Exists: A Backup from ", kBackupWindowNamed}},
    {"BackupCopy",
     [](Hand &hand, const std::function<void()> &raiseIt) {
         openBackupWindow(hand).then([raiseIt] {
             frmBackup *backup = shown<frmBackup>();
             auto copied = std::make_shared<int>(0);
             QObject::connect(&backup->controller(), &BackupController::copying, backup, [raiseIt, copied] {
                 if (++*copied == 2)
                     raiseIt();
             });
             // The earlier backup goes, so the copy asks nothing.
             QDir(backupFolderFor(backup->controller().destination())).removeRecursively();
             QTest::mouseClick(backup->findChild<QPushButton *>("cmdBackup"), Qt::LeftButton);
         });
     },
     {"The backup was not made: its copy stopped. No backup was made in ", kBackupWindowNamed}},
    {"BackupWindow",
     [](Hand &hand, const std::function<void()> &raiseIt) { openBackupWindow(hand).then(raiseIt); },
     {kBackupWindowNamed}},
    {"ColourDialog",
     [](Hand &hand, const std::function<void()> &raiseIt) {
         listMenuCommand(hand, Qt::Key_P)
             .when([] { return QApplication::activePopupWidget() && !listMenuShown(); },
                   [] { QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_O); })
             .when([] { return inFront("QColorDialog"); }, raiseIt);
     },
     {"Answered Cancel, which changes nothing: PROMPT Horadex: [colour] "}},
    {"ExitQuestion",
     [](Hand &hand, const std::function<void()> &raiseIt) {
         // The close box, without a notification area, asks first.
         hand.then([] { shown<frmActivitySchedule>()->close(); }).when([] { return inFront("QMessageBox"); }, raiseIt);
     },
     {"Answered Cancel, which changes nothing: PROMPT Exit Horadex!: All Scheduled Events will be STOPPED !"}},
};

void PrintTo(const EndCase &c, std::ostream *out)
{
    *out << c.name;
}

class SchedulerEnd : public HomeTest, public ::testing::WithParamInterface<std::tuple<EndCase, int>>
{
  protected:
    SchedulerEnd()
    {
        ScheduleFixture::makeDatabase();
        for (int i = 0; i < 4; ++i)
            home.write(QStringLiteral("AddressLists/list%1.txt").arg(i), "a list\n");
        // An earlier backup, where the backup window's folder puts it.
        home.write(QStringLiteral("PlenvoxBKUP/earlier.txt"), "earlier\n");
        qunsetenv("PLENVOX_PROMPTS");
    }

    QString errorLog() const { return QString::fromUtf8(readFileBytes(home.file(QStringLiteral("Errors.log")))); }
};

TEST_P(SchedulerEnd, TheSchedulerEndsAndFreesItsLock)
{
    const auto [c, signal] = GetParam();
    Hand hand;
    hand.when([] { return shown<frmActivitySchedule>() != nullptr; },
              [] { shown<frmActivitySchedule>()->activateWindow(); })
        .when(
            [] {
                const QWidget *window = shown<frmActivitySchedule>();
                return window && QApplication::activeWindow() == window;
            },
            [] {});
    bool raised = false;
    c.open(hand, [&raised, signal] {
        raised = true;
        ::raise(signal);
    });
    // A scheduler that does not end fails here, not by the test's limit.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    stuck.start(60000);

    const int exitCode = runScheduler();

    EXPECT_TRUE(raised) << "the signal was never raised";
    EXPECT_TRUE(terminationRequested());
    EXPECT_EQ(exitCode, 0) << (exitCode == 2 ? "the scheduler did not end" : "");
    EXPECT_TRUE(hand.done());
    for (const QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << "left open: " << w->metaObject()->className();
    EXPECT_TRUE(SchedulerLock().acquire()) << "a new scheduler would be refused";
    EXPECT_EQ(QDir(home.file(QStringLiteral("PlenvoxBKUP"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList(QString::fromLatin1(c.name) == "BackupCopy" ? QStringList() : QStringList{"earlier.txt"}));
    const QString log = errorLog();
    const QString reason =
        QStringLiteral("The program was asked to end (SIG%1).").arg(QString::fromLatin1(sigabbrev_np(signal)));
    EXPECT_EQ(log.count("Called From: endProgramAsItsCloseBoxesDo in programend\r\n0 - " + reason), 1)
        << log.toStdString();
    for (const QString &named : c.named)
        EXPECT_EQ(log.count(reason + ' ' + named), 1) << named.toStdString() << "\n" << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, SchedulerEnd,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_SIG" +
                                    sigabbrev_np(std::get<1>(info.param));
                         });

} // namespace
