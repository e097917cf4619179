// The system asks the program to end while the POP3 wizard reads a mailbox
// (the Returned Mail Manager, the Subscription Manager, the POP import): the
// read stops, nothing is deleted from the server and no list changes, and
// the wizard, which stays while its read stops, is closed once it has
// stopped, so the program ends. The signal is real, raised in the test
// process through the program's own handler, and the mailbox a real POP3
// server on 127.0.0.1.
#include "app/mainprogram.h"

#include "common/programend.h"
#include "common/programfolders.h"
#include "common/uiservices.h"
#include "engine/clslistmgr.h"
#include "mailbox/frmpopwizard.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "platform/ui/forms.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "support/mailingfixture.h"
#include "support/mailservers.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int kMessages = 300;
constexpr int kReadBeforeTheSignal = 20;

struct ModeCase
{
    const char *name;
    int mode;
};

const ModeCase kModes[] = {
    {"ReturnedMailManager", 1},
    {"SubscriptionManager", 2},
    {"PopImport", 3},
};

QByteArray fixtureMail(const QString &name)
{
    QFile file(fixturePath("mailbox/" + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QStringList listAddresses(const QString &fileName)
{
    QStringList out;
    Database db = Database::openToRead(ListFolder() + fileName);
    for (Recordset rows = db.openRecordset("SELECT EAddress FROM AddressList ORDER BY EAddress"); !rows.eof();
         rows.moveNext())
        out << rows.value(0).toString();
    return out;
}

QString errorLog()
{
    QFile log(appFile("Errors.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

class SignalMailboxRead : public HomeTest, public ::testing::WithParamInterface<ModeCase>
{
  protected:
    SignalMailboxRead()
    {
        home.makeDataFolders();
        MailingFixture::makeSystemDatabase();
        MailingFixture::addList(
            "Customers", "Customers.mdb",
            {{{"EAddress", "john.smith@gone.example.test"}}, {{"EAddress", "carl@friends.example.test"}}});
        state.settingsFile = std::make_unique<SettingsFile>(home.file(QStringLiteral("Plenvox.ini")));
        state.currentMailing = std::make_unique<clsListMgr>();
        setProgramState(&state);
        logPromptsAnsweredForTheEnd();
    }
    ~SignalMailboxRead() override { setProgramState(nullptr); }

    template <typename T> static T *child(QWidget *window, const char *name)
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }

    // Fills in the account as a user types it, goes through the pages (all
    // mail, the list Customers ticked) and presses Start; the signal comes
    // once the read has gone through its first messages.
    void startTheRead(QWidget *wizard)
    {
        QTest::keyClicks(child<QLineEdit>(wizard, "txtUserName"), "tester");
        QTest::keyClicks(child<QLineEdit>(wizard, "txtPassword"), "s3cret");
        QTest::keyClicks(child<QLineEdit>(wizard, "txtPOPHostName"), "127.0.0.1");
        auto *pages = child<QStackedWidget>(wizard, "picMainWindow");
        auto *caption = child<QLabel>(wizard, "lblCaption");
        for (int step = 0; step < 8 && !caption->text().startsWith("Process Your"); ++step) {
            if (pages->currentIndex() == 1)
                QTest::mouseClick(child<QRadioButton>(wizard, "optFilterMethod2"), Qt::LeftButton, {}, QPoint(8, 8));
            if (pages->currentIndex() == 4)
                for (QListWidgetItem *item :
                     child<QListWidget>(wizard, "lstApplicableLists")->findItems("Customers", Qt::MatchExactly))
                    item->setCheckState(Qt::Checked);
            QTest::mouseClick(child<QPushButton>(wizard, "cmdWizard3"), Qt::LeftButton);
        }
        ASSERT_TRUE(caption->text().startsWith("Process Your")) << caption->text().toStdString();
        auto *status = child<QLabel>(wizard, "lblStatus2");
        // Looked at every time the loop runs: between the messages of the read.
        auto *watch = new QTimer(wizard);
        QObject::connect(watch, &QTimer::timeout, wizard, [status, watch] {
            if (status->text().startsWith(QStringLiteral("Processing %1 of").arg(kReadBeforeTheSignal))) {
                watch->stop();
                ::raise(SIGTERM);
            }
        });
        watch->start(0);
        QTest::mouseClick(child<QPushButton>(wizard, "cmdBuild"), Qt::LeftButton);
    }

    ScriptedPrompts prompts;
    ProgramState state;
};

TEST_P(SignalMailboxRead, TheReadStopsTheWizardClosesAndTheProgramEnds)
{
    const ModeCase c = GetParam();
    if (!DovecotPop3::installed())
        GTEST_SKIP() << "dovecot (POP3) is not installed";
    QTemporaryDir serverFolder;
    DovecotPop3 pop(serverFolder.path(), "tester", "s3cret");
    const QByteArray mail = fixtureMail(c.mode == 2 ? "subscribe.eml" : "bounce-unknown-user.eml");
    for (int i = 0; i < kMessages; ++i)
        pop.addMessage(mail);
    ASSERT_TRUE(pop.start()) << pop.failure().toStdString();
    setTimeScale(1.0); // a real server, at its real pace

    MainProgram program;
    program.window().show();
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    bool wizardReturned = false;
    prompts.shown([&](QWidget *wizard) { startTheRead(wizard); });
    QTimer::singleShot(0, &program.window(), [&] {
        LoadPOPWizard(c.mode, {}, pop.port());
        wizardReturned = true;
    });

    ASSERT_TRUE(waitUntil(terminationRequested, 120000)) << "the read reached its 20th message";
    EXPECT_TRUE(waitUntil([&] { return wizardReturned && !program.window().isVisible(); }, 60000))
        << "the wizard closed and the program ended";
    EXPECT_EQ(pop.messagesLeft(), kMessages) << "nothing was deleted from the server";
    EXPECT_EQ(listAddresses("Customers.mdb"),
              QStringList({"carl@friends.example.test", "john.smith@gone.example.test"}));
    const QString log = errorLog();
    EXPECT_EQ(log.count("Called From: endProgramAsItsCloseBoxesDo"), 1) << log.toStdString();
    EXPECT_EQ(log.count("[window] frmPOPWizard"), 1) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, SignalMailboxRead, ::testing::ValuesIn(kModes),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
