/*
 * Tests the Options dialog at three levels: the OptionsController that holds the dialog's entries
 * and checks them on ok(), the frmConfiguration window that wires those entries to its controls,
 * and the dialog shown modally from mdiMain. Each test starts from the fixture values set in the
 * Options constructor, opens a controller or window over state.settings and the settings file,
 * changes entries, presses OK, then checks both the in-memory settings and the ApplicationDefaults
 * keys in the file. Windowed runs go through OptionsWindowRunner, which answers window requests
 * and queues steps that run once the modal Options window is visible.
 */
#include "shellfixture.h"

#include "shell/applicationsettings.h"
#include "shell/frmconfiguration.h"
#include "shell/mdimain.h"
#include "shell/optionscontroller.h"
#include "shell/settingsfile.h"

#include "support/hostparts.h"
#include "support/scriptedprompts.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

class Options : public ShellTest
{
  protected:
    // Fixed starting values. DomainsToCheck deliberately holds blank pieces: split on ';' it gives
    // " aol.com ", "", "  " and " example.org", of which the opened dialog lists only the first
    // and last.
    Options()
    {
        state.settings.ConfiguredMailServer = QStringLiteral("mail.example.com");
        state.settings.SMTPPort = 25;
        state.settings.WordWrapSize = 76;
        state.settings.DomainsToCheck = QStringLiteral(" aol.com ;;  ; example.org");
    }

    QString key(const char *name) const
    {
        return settingsFile().value(QStringLiteral("ApplicationDefaults"), QLatin1String(name), QStringLiteral("<none>"));
    }

    // The controller works on the fixture's own settings object and file, so what ok() keeps is
    // visible in state.settings afterwards.
    OptionsController open(bool startPVCentral = true)
    {
        return OptionsController(state.settings, settingsFile(), startPVCentral);
    }
};

TEST_F(Options, OpeningShowsTheSettingsAndReadsTheBracketKeysAfresh)
{
    // Memory says false while the file says "True": the assertions below show that opening takes
    // the file's value and writes it back into memory at once.
    state.settings.ServerWantsBracket = false;
    settingsFile().SaveSetting(QStringLiteral("ApplicationDefaults"), QStringLiteral("ServerWantsBracket"),
                               QStringLiteral("True"));
    OptionsController options = open(false);
    EXPECT_EQ(options.smtpServer, QStringLiteral("mail.example.com"));
    EXPECT_EQ(options.smtpPort, QStringLiteral("25"));
    EXPECT_EQ(options.wordWrapText(), QStringLiteral("76"));
    EXPECT_EQ(options.domains, QStringList({" aol.com ", " example.org"})); // blank pieces dropped, blanks kept
    EXPECT_TRUE(options.rcptUseBracket);
    // BracketOnFrom has no key in the file, and the controller then reads it as true.
    EXPECT_TRUE(options.fromUseBracket); // missing: "True"
    EXPECT_FALSE(options.startWithConsole);
    EXPECT_TRUE(state.settings.ServerWantsBracket); // even if the user cancels now
}

TEST_F(Options, OkKeepsTheValuesAndWritesTheEightKeysWhichTheNextOpeningReads)
{
    OptionsController options = open();
    options.smtpServer = QStringLiteral("  smtp.example.net ");
    // A blank port is accepted and taken as 25, which ok() also puts back into the box.
    options.smtpPort = QString();
    options.rcptUseBracket = true;
    options.fromUseBracket = false;
    options.startWithConsole = false;
    options.wordWrapTextChanged(QStringLiteral("60"));
    options.textOnly = true;
    // The surrounding blanks are trimmed on add, so the list gains "mail.example.com".
    options.domainText = QStringLiteral(" mail.example.com ");
    EXPECT_TRUE(options.add());
    // Outcome carries close (the dialog may shut), kept (the values were taken) and a message for
    // the user, empty on success.
    const OptionsController::Outcome outcome = options.ok();
    EXPECT_TRUE(outcome.close);
    EXPECT_TRUE(outcome.message.isEmpty());

    EXPECT_EQ(state.settings.MailServer, QStringLiteral("smtp.example.net"));
    EXPECT_EQ(state.settings.ConfiguredMailServer, QStringLiteral("smtp.example.net"));
    EXPECT_EQ(state.settings.SMTPPort, 25);
    EXPECT_EQ(state.settings.WordWrapSize, 60);
    EXPECT_EQ(options.smtpPort, QStringLiteral("25")); // a blank port box shows 25
    EXPECT_EQ(key("MailServer"), QStringLiteral("smtp.example.net"));
    EXPECT_EQ(key("SMTPPort"), QStringLiteral("25"));
    EXPECT_EQ(key("ServerWantsBracket"), QStringLiteral("True"));
    EXPECT_EQ(key("BracketOnFrom"), QStringLiteral("False"));
    EXPECT_EQ(key("StartPVCentral"), QStringLiteral("0"));
    EXPECT_EQ(key("WordWrapSize"), QStringLiteral("60"));
    EXPECT_EQ(key("CheckIfDomainWantsTextOnly"), QStringLiteral("True"));
    // The file keeps the entries' blanks; the reader trims the value's ends, as the profile rules do.
    EXPECT_EQ(key("DomainsToCheck"), QStringLiteral("aol.com ; example.org;mail.example.com"));

    // A fresh read of the file into new settings, shown through a new controller, proves that
    // every written key round-trips.
    ApplicationSettings reread;
    ReadApplicationSettings(settingsFile(), reread);
    OptionsController again(reread, settingsFile(), false);
    EXPECT_EQ(again.smtpServer, QStringLiteral("smtp.example.net"));
    EXPECT_EQ(again.wordWrapText(), QStringLiteral("60"));
    EXPECT_TRUE(again.textOnly);
    EXPECT_TRUE(again.rcptUseBracket);
    EXPECT_FALSE(again.fromUseBracket);
    // The first entry lost its leading blank because the reader trims the whole value's ends,
    // while inner blanks survive.
    EXPECT_EQ(again.domains, QStringList({"aol.com ", " example.org", "mail.example.com"}));
}

TEST_F(Options, TheWordWrapBoxAndSpinnerFollowEachOther)
{
    OptionsController options = open();
    // 150 is above the spinner's top of 100, so the box is clamped to 100 and its text selected,
    // which the true result reports.
    EXPECT_TRUE(options.wordWrapTextChanged(QStringLiteral("150"))); // selected
    EXPECT_EQ(options.spinnerValue(), 100);
    EXPECT_EQ(options.wordWrapText(), QStringLiteral("100"));
    options.ok();
    EXPECT_EQ(state.settings.WordWrapSize, 100);

    // Emptying the box first drops the spinner to 0, which writes "0" back. A second emptying
    // finds the spinner already at 0, so nothing refills the box and ok() then refuses the blank.
    EXPECT_FALSE(options.wordWrapTextChanged(QString()));
    EXPECT_EQ(options.wordWrapText(), QStringLiteral("0")); // the spinner moved to 0
    EXPECT_FALSE(options.wordWrapTextChanged(QString()));
    EXPECT_TRUE(options.wordWrapText().isEmpty()); // already 0: the box stays empty
    ScriptedPrompts prompts;
    const OptionsController::Outcome refused = options.ok();
    EXPECT_FALSE(refused.close);
    EXPECT_EQ(refused.message, QStringLiteral("You must enter a number for the Word Wrap.  If you want to turn word "
                                              "wrap off then enter 0 in the box."));

    // Only digits and backspace pass the key filter; letters, signs, dots and spaces are dropped
    // before they reach the box.
    for (const QChar typed : QStringLiteral("09\b"))
        EXPECT_TRUE(OptionsController::acceptsKey(typed));
    for (const QChar typed : QStringLiteral("a-. "))
        EXPECT_FALSE(OptionsController::acceptsKey(typed));
}

TEST_F(Options, DomainsAreAddedOnceAsTypedAndKeptWhileGreyedOut)
{
    OptionsController options = open();
    options.textOnly = true;
    options.domainText = QStringLiteral("example.org");
    options.add();
    options.domainText = QStringLiteral("AOL.com");
    options.add();
    options.domainText = QStringLiteral("AOL.com");
    options.add();
    options.domainText = QStringLiteral("   ");
    EXPECT_FALSE(options.add());
    // Adding skips an entry already listed exactly as typed (the second "AOL.com") and refuses a
    // blank one. Matching is exact, so "example.org" and " example.org" both stay.
    EXPECT_EQ(options.domains, QStringList({" aol.com ", " example.org", "example.org", "AOL.com"}));
    // remove(-1) leaves the list unchanged, as the saved value below shows.
    options.remove(0);
    options.remove(-1);
    // Turning text-only off only greys the domain controls; the list is still saved, while
    // CheckIfDomainWantsTextOnly becomes "False".
    options.textOnly = false;
    EXPECT_FALSE(options.domainControlsEnabled());
    options.ok();
    EXPECT_EQ(state.settings.DomainsToCheck, QStringLiteral(" example.org;example.org;AOL.com"));
    EXPECT_EQ(key("CheckIfDomainWantsTextOnly"), QStringLiteral("False"));
}

TEST_F(Options, APortThatIsNoNumberIsRefused)
{
    OptionsController options = open();
    options.smtpPort = QStringLiteral("2x");
    const OptionsController::Outcome outcome = options.ok();
    EXPECT_FALSE(outcome.kept);
    EXPECT_FALSE(outcome.message.isEmpty());
    EXPECT_EQ(key("SMTPPort"), QStringLiteral("<none>"));
}

TEST_F(Options, ASettingsFileThatCannotBeWrittenIsToldAndTheDialogStays)
{
    QFile::remove(settingsFile().path());
    // A folder in the settings file's place makes the save fail. The values are still kept in
    // memory, but the dialog stays open with a message.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Plenvox.ini"))); // a folder where the file should be
    OptionsController options = open();
    options.smtpServer = QStringLiteral("smtp.example.net");
    const OptionsController::Outcome outcome = options.ok();
    EXPECT_TRUE(outcome.kept);
    EXPECT_FALSE(outcome.close);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("could not be saved")));
    EXPECT_EQ(state.settings.MailServer, QStringLiteral("smtp.example.net")); // in memory all the same
}

TEST_F(Options, TheDialogWiresItsControls)
{
    frmConfiguration dialog(state.settings, settingsFile(), true);
    dialog.show();
    auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    ASSERT_NE(tabs, nullptr);
    // Five tabs, with the first one showing on open.
    EXPECT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(4), QStringLiteral("Text Only Mail"));

    auto *domain = dialog.findChild<QLineEdit *>(QStringLiteral("txtDomain"));
    // The domain box stays greyed until the second text-only option is chosen.
    EXPECT_FALSE(domain->isEnabled());
    dialog.findChild<QRadioButton *>(QStringLiteral("optTextOnly_1"))->setChecked(true);
    EXPECT_TRUE(domain->isEnabled());
    domain->setText(QStringLiteral("example.net"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    // Three entries: the fixture's two non-blank domains plus example.net.
    EXPECT_EQ(dialog.findChild<QListWidget *>(QStringLiteral("lstDomains"))->count(), 3);
    // After an add, the box's text is selected so the next domain can be typed over it.
    EXPECT_EQ(domain->selectedText(), QStringLiteral("example.net"));

    auto *wrap = dialog.findChild<QLineEdit *>(QStringLiteral("txtWordWrap"));
    wrap->clear();
    // The 'a' is filtered out, so the box sees "150", which clamps to 100 and is selected.
    QTest::keyClicks(wrap, QStringLiteral("1a50"));
    EXPECT_EQ(wrap->text(), QStringLiteral("100"));
    EXPECT_EQ(wrap->selectedText(), QStringLiteral("100"));

    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
    EXPECT_TRUE(dialog.kept());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(key("DomainsToCheck"), QStringLiteral("aol.com ; example.org;example.net"));
    EXPECT_EQ(key("WordWrapSize"), QStringLiteral("100"));
}

// Keys as the user types them: to the window, which hands them to its focus.
void typeInto(QWidget *window, const QString &text)
{
    // Sending keys to the window handle rather than to a widget lets Qt route them to whichever
    // control has focus, as real typing does.
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

// Shows the Options dialog for real as the Tools menu does; each window
// asked for through the seam (Options, then About) queues the next step,
// which runs once Options shows. About itself is closed at once.
class OptionsWindowRunner : public ScriptedPrompts
{
  public:
    // Steps are consumed in order, one per window request. The windows list records each requested
    // window's name for the test to check.
    std::deque<std::function<void(QWidget *)>> steps;
    QStringList windows;

    PromptAnswer answer(const PromptRequest &request) override
    {
        // Prompts that are not window requests get the base class's scripted answers.
        if (request.kind != PromptKind::Window)
            return ScriptedPrompts::answer(request);
        windows << request.text;
        if (!steps.empty()) {
            const auto step = steps.front();
            steps.pop_front();
            whenOptionsShow(step);
        }
        // Only the Options window is really shown; any other window request gets an empty answer.
        return request.text == QStringLiteral("frmConfiguration") ? request.showWindow() : PromptAnswer{};
    }

  private:
    // A minute of tries: a busy machine may take its time to show the window.
    static void whenOptionsShow(const std::function<void(QWidget *)> &step, int triesLeft = 6000)
    {
        // Polls every 10 ms, so the 6000 tries make up the minute. A step runs only once the
        // Options window is the visible active modal widget.
        QTimer::singleShot(10, [step, triesLeft] {
            QWidget *options = QApplication::activeModalWidget();
            if (options && options->objectName() == QStringLiteral("frmConfiguration") && options->isVisible())
                step(options);
            else if (triesLeft > 0)
                whenOptionsShow(step, triesLeft - 1);
            else
                ADD_FAILURE() << "Options did not show";
        });
    }
};

TEST_F(Options, AboutBringsTheDialogBackWithTheUsersEntriesAndTheFirstKeysGoToTheServerBox)
{
    mdiMain window(HostParts::noConsoleToShow);
    window.show();
    OptionsWindowRunner runner;
    // First step: the server box must hold focus on open. Ctrl+A then selects its text so the
    // typed name replaces it. Clicking About makes a window request, and that request queues the
    // second step.
    runner.steps = {[](QWidget *options) {
                        ASSERT_TRUE(QTest::qWaitForWindowActive(options));
                        auto *server = options->findChild<QLineEdit *>(QStringLiteral("SmtpServer"));
                        EXPECT_EQ(QApplication::focusWidget(), server);
                        QTest::keyClick(options->windowHandle(), Qt::Key_A, Qt::ControlModifier);
                        typeInto(options, QStringLiteral("smtp.example.net"));
                        EXPECT_EQ(server->text(), QStringLiteral("smtp.example.net"));
                        QTest::mouseClick(options->findChild<QPushButton *>(QStringLiteral("cmdAbout")),
                                          Qt::LeftButton);
                    },
                    [](QWidget *options) {
                        // Back after About, as the user left it.
                        EXPECT_TRUE(options->isVisible());
                        EXPECT_EQ(options->findChild<QLineEdit *>(QStringLiteral("SmtpServer"))->text(),
                                  QStringLiteral("smtp.example.net"));
                        QTest::mouseClick(options->findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
                    }};
    // The runner's steps run while showOptions waits, and it returns only after OK closes the
    // dialog, so the checks below see the final state.
    showOptions(window);
    // Options is requested first, then About, and nothing else.
    EXPECT_EQ(runner.windows, QStringList({QStringLiteral("frmConfiguration"), QStringLiteral("frmSplashScreen2")}));
    EXPECT_TRUE(runner.steps.empty());
    EXPECT_EQ(state.settings.MailServer, QStringLiteral("smtp.example.net"));
    EXPECT_EQ(key("MailServer"), QStringLiteral("smtp.example.net"));
}

TEST_F(Options, APortOfAnyLengthIsShownAndTypedWhole)
{
    // A four-digit port must show whole, and a five-digit one must type in whole.
    state.settings.SMTPPort = 2525;
    frmConfiguration dialog(state.settings, settingsFile(), true);
    dialog.show();
    auto *port = dialog.findChild<QLineEdit *>(QStringLiteral("SmtpPort"));
    EXPECT_EQ(port->text(), QStringLiteral("2525"));
    port->setFocus();
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("27373"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
    EXPECT_TRUE(dialog.kept());
    EXPECT_EQ(state.settings.SMTPPort, 27373);
    EXPECT_EQ(key("SMTPPort"), QStringLiteral("27373"));
}

// A refused box is brought to the front, whatever tab shows, with its text
// selected for retyping.
TEST_F(Options, ARefusedBoxIsShownFromWhicheverTabShows)
{
    // box is the control's object name, typed is the text entered after clearing, showing is the
    // tab in front at OK, and boxTab is the tab holding the box.
    struct Case
    {
        const char *box;
        QString typed;
        int showing;
        int boxTab;
    };
    // 70000 is refused as a port, and an empty box is refused as a word wrap.
    const Case cases[] = {{"SmtpPort", QStringLiteral("70000"), 3, 0}, {"txtWordWrap", QString(), 0, 3}};
    for (const Case &c : cases) {
        frmConfiguration dialog(state.settings, settingsFile(), true);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        auto *box = dialog.findChild<QLineEdit *>(QLatin1String(c.box));
        tabs->setCurrentIndex(c.boxTab);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace); // the word wrap's spinner stood at 0 after the first
        QTest::keyClicks(box, c.typed);
        // Clicks the tab's centre on the bar so the switch happens as a user would make it, moving
        // away from the box's own tab.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(c.showing).center());
        ASSERT_EQ(tabs->currentIndex(), c.showing);
        ScriptedPrompts prompts;
        // The one refusal message is answered with OK, so the click returns.
        prompts.button(vbOK);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
        EXPECT_EQ(prompts.messages().size(), 1) << c.box;
        EXPECT_FALSE(dialog.kept()) << c.box;
        // After the refusal the box's tab is in front again, the box has focus and its whole text
        // is selected.
        EXPECT_EQ(tabs->currentIndex(), c.boxTab) << c.box;
        EXPECT_EQ(QApplication::focusWidget(), box) << c.box;
        EXPECT_EQ(box->selectedText(), box->text()) << c.box;
    }
}

} // namespace

namespace {

// Alt+D (the Display Preferences tab), Alt+C (Start with Plenvox Central),
// then Return at once, as a user types: the box is ticked on its letter, so
// OK keeps the new setting.
TEST_F(Options, ACheckBoxTickedByItsLetterIsKeptByTheReturnThatFollows)
{
    mdiMain window(HostParts::noConsoleToShow);
    window.show();
    // The test does not assume the current value: the tick must flip whatever it was, and the file
    // then holds the flipped value as "1" or "0".
    const bool was = window.StartPVCentral;
    OptionsWindowRunner runner;
    runner.steps = {[](QWidget *options) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(options));
        // Alt+D brings up the Display Preferences tab, and Alt+C then ticks its check box. The
        // immediate Return presses OK, which must close the dialog.
        QTest::keyClick(options->windowHandle(), Qt::Key_D, Qt::AltModifier);
        QTest::keyClick(options->windowHandle(), Qt::Key_C, Qt::AltModifier);
        QTest::keyClick(options->windowHandle(), Qt::Key_Return);
        EXPECT_FALSE(options->isVisible());
    }};
    showOptions(window);
    EXPECT_TRUE(runner.steps.empty());
    EXPECT_NE(window.StartPVCentral, was);
    EXPECT_EQ(key("StartPVCentral"), was ? QStringLiteral("0") : QStringLiteral("1"));
}

} // namespace
