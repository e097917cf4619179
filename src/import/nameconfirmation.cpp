/*
 * Drives the name question: the controller starts from the guessed names, the dialog edits them,
 * and one of three actions records the answer. AskUserForName runs the dialog inside
 * ShowModalWindow and packs the answer into a PromptAnswer, so a test can answer instead. It then
 * unpacks that answer, treating Cancel or a value outside Confirmed to NotFound as the close box.
 */
#include "import/nameconfirmation.h"

#include "import/frmqueryuserrename.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QApplication>

NameConfirmationController::NameConfirmationController(NameQuestion question)
    : m_question(std::move(question))
    , m_firstName(m_question.firstName)
    , m_lastName(m_question.lastName)
{}

void NameConfirmationController::confirm()
{
    m_answer = {NameAnswer::Confirmed, m_firstName, m_lastName};
}

void NameConfirmationController::continueWithBestGuess()
{
    m_answer = {NameAnswer::BestGuess, m_firstName, m_lastName};
}

void NameConfirmationController::markNotFound()
{
    // Discards whatever the user typed into the name boxes.
    m_answer = {NameAnswer::NotFound, {}, {}};
}

NameAnswer AskUserForName(const NameQuestion &question)
{
    const PromptAnswer shown = ShowModalWindow(QLatin1String(FormNames::QueryUserReName), frmQueryUserReName::Caption, [&] {
        NameConfirmationController controller(question);
        frmQueryUserReName dialog(controller, QApplication::activeWindow());
        dialog.PlaceForm();
        dialog.exec();
        const NameAnswer &answer = controller.answer();
        PromptAnswer result;
        // Leaving the dialog by the close box keeps the answer Closed, which is reported as
        // Cancel.
        result.button = controller.finished() ? vbOK : vbCancel;
        result.value = answer.choice;
        result.files = {answer.firstName, answer.lastName};
        return result;
    });
    // Any such answer gives a default NameAnswer: Closed with empty names.
    if (!shown.accepted() || shown.value < NameAnswer::Confirmed || shown.value > NameAnswer::NotFound)
        return {};
    NameAnswer answer;
    answer.choice = NameAnswer::Choice(shown.value);
    // For NotFound, names in the answer's files are ignored and stay empty.
    if (answer.choice != NameAnswer::NotFound) {
        answer.firstName = shown.files.value(0);
        answer.lastName = shown.files.value(1);
    }
    return answer;
}
