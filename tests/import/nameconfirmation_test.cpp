/*
 * Tests the name confirmation step at three levels: the controller alone, the frmQueryUserReName
 * dialog bound to a controller, and AskUserForName through the prompt responder seam. The
 * controller holds the guessed names, takes edits, and records a choice once a button method runs.
 * The dialog fills its fields from the controller's question and passes typed text and button
 * presses back to it. AskUserForName shows the dialog through the installed responder, or answers
 * Closed when the prompts go to stderr.
 */
#include "import/frmqueryuserrename.h"
#include "import/nameconfirmation.h"

#include "support/scriptedprompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Only showSource varies between tests; the last-name guess "Pau" lets a test see whether an edit
// replaced it.
NameQuestion question(bool showSource = false)
{
    return {
        "jpsj@x.com", "John", "Pau", "The program guessed the following names.", showSource, "John Paul, Smith Jones"};
}

TEST(NameConfirmationController, EachButtonGivesItsAnswer)
{
    struct Case
    {
        void (NameConfirmationController::*press)();
        NameAnswer::Choice choice;
        QString names;
    };
    const Case cases[] = {
        {&NameConfirmationController::confirm, NameAnswer::Confirmed, "John|Paul"},
        {&NameConfirmationController::continueWithBestGuess, NameAnswer::BestGuess, "John|Paul"},
        {&NameConfirmationController::markNotFound, NameAnswer::NotFound, "|"},
    };
    // Each case uses a new controller and sets the last name to "Paul" first. Confirm and best
    // guess keep "John|Paul", while not found empties both names to "|".
    for (const Case &c : cases) {
        NameConfirmationController controller(question());
        EXPECT_FALSE(controller.finished());
        controller.setLastName("Paul");
        (controller.*c.press)();
        EXPECT_EQ(controller.answer().choice, c.choice);
        EXPECT_EQ(controller.answer().firstName + "|" + controller.answer().lastName, c.names);
    }
}

TEST(NameConfirmationDialog, ShowsTheQuestionAndTheSourceOnlyWhenAsked)
{
    // The source text is filled in either way; only its label and field are hidden when showSource
    // is false.
    for (const bool showSource : {false, true}) {
        NameConfirmationController controller(question(showSource));
        frmQueryUserReName dialog(controller);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Confirm, Correct, or Ignore Name");
        EXPECT_EQ(dialog.findChild<QLabel *>("lblAdr")->text(), "jpsj@x.com");
        EXPECT_EQ(dialog.findChild<QLabel *>("Label1")->text(), "The program guessed the following names.");
        EXPECT_EQ(dialog.findChild<QLineEdit *>("txtFN")->text(), "John");
        EXPECT_EQ(dialog.findChild<QLineEdit *>("txtLN")->text(), "Pau");
        EXPECT_EQ(dialog.findChild<QLabel *>("lblString")->isVisible(), showSource);
        EXPECT_EQ(dialog.findChild<QLineEdit *>("txtStr")->isVisible(), showSource);
        EXPECT_EQ(dialog.findChild<QLineEdit *>("txtStr")->text(), "John Paul, Smith Jones");
    }
}

TEST(NameConfirmationDialog, TypedNamesAndButtonsReachTheController)
{
    // Typing over the selected "Pau" replaces it. Every button accepts the dialog, and only cmdNF
    // empties the last name.
    for (const char *button : {"cmdCfm", "cmdGuess", "cmdNF"}) {
        NameConfirmationController controller(question());
        frmQueryUserReName dialog(controller);
        dialog.show();
        QLineEdit *last = dialog.findChild<QLineEdit *>("txtLN");
        last->selectAll();
        QTest::keyClicks(last, "Paul Smith");
        QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << button;
        EXPECT_TRUE(controller.finished()) << button;
        const QString expected = QString(button) == "cmdNF" ? "" : "Paul Smith";
        EXPECT_EQ(controller.answer().lastName, expected) << button;
    }
}

TEST(NameConfirmationDialog, EnterConfirmsAndTheCloseBoxAnswersNothing)
{
    NameConfirmationController controller(question());
    frmQueryUserReName dialog(controller);
    dialog.show();
    // Return in the first-name field counts as Confirm. Closing the window presses no button, so
    // that controller stays unfinished.
    QTest::keyClick(dialog.findChild<QLineEdit *>("txtFN"), Qt::Key_Return);
    EXPECT_EQ(controller.answer().choice, NameAnswer::Confirmed);

    NameConfirmationController closed(question());
    frmQueryUserReName closing(closed);
    closing.show();
    closing.close();
    EXPECT_FALSE(closed.finished());
}

// Runs the real dialog behind the seam and presses a button in it.
class PressingResponder : public PromptResponder
{
  public:
    explicit PressingResponder(QString button)
        : m_button(std::move(button))
    {}
    PromptAnswer answer(const PromptRequest &request) override
    {
        // A zero-delay timer fires only once an event loop runs, which here is the one showWindow
        // runs while the dialog is up. That is why activeModalWidget finds the dialog.
        QTimer::singleShot(0, [this] {
            QWidget *dialog = QApplication::activeModalWidget();
            // Counts as centred when the dialog's centre lies within 6 pixels of the screen's
            // centre, summing x and y.
            placedAtCentre =
                dialog && dialog->screen() &&
                (dialog->geometry().center() - dialog->screen()->geometry().center()).manhattanLength() <= 6;
            // End and then "X" append to the first-name guess, giving "JohnX", which proves the
            // typed edit reached the answer.
            QTest::keyClick(dialog->findChild<QLineEdit *>("txtFN"), Qt::Key_End);
            QTest::keyClicks(dialog->findChild<QLineEdit *>("txtFN"), "X");
            QTest::mouseClick(dialog->findChild<QPushButton *>(m_button), Qt::LeftButton);
        });
        return request.showWindow();
    }
    bool placedAtCentre = false;

  private:
    QString m_button;
};

TEST(AskUserForName, ShowsTheDialogThroughTheSeam)
{
    PressingResponder responder("cmdGuess");
    // The responder is global, so it is removed right after the call to keep other tests from
    // using it.
    setPromptResponder(&responder);
    const NameAnswer answer = AskUserForName(question());
    setPromptResponder(nullptr);
    EXPECT_EQ(answer.choice, NameAnswer::BestGuess);
    EXPECT_EQ(answer.firstName, "JohnX");
    EXPECT_EQ(answer.lastName, "Pau");
    EXPECT_TRUE(responder.placedAtCentre);
}

TEST(AskUserForName, UnattendedKeepsTheGuess)
{
    // With prompts sent to stderr, no dialog is answered and the choice comes back Closed. The
    // variable is unset again for later tests.
    qputenv("PLENVOX_PROMPTS", "stderr");
    const NameAnswer answer = AskUserForName(question());
    qunsetenv("PLENVOX_PROMPTS");
    EXPECT_EQ(answer.choice, NameAnswer::Closed);
}

} // namespace
