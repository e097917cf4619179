#pragma once

#include <QString>

// The question put to the user about a doubtful name: the address, the
// names guessed (or offered), why the case is doubtful and, for some cases,
// the text the names were taken from.
struct NameQuestion
{
    QString address;
    QString firstName;
    QString lastName;
    QString reason;
    bool showSource = false;
    QString source;
};

// How the user left the question.
struct NameAnswer
{
    enum Choice {
        Closed = 0,    // the close box: the names stay as they were
        Confirmed = 1, // "Confirm Name as Shown": the names as they now stand
        BestGuess = 2, // "Continue Using Best Guess": the same, and no further questions
        NotFound = 3,  // "Mark as Name Not Found": empty names
    } choice = Closed;
    QString firstName;
    QString lastName;
};

// The rules of the name-confirmation dialog `frmQueryUserReName`, callable
// without a click: the two name boxes and the three buttons.
class NameConfirmationController
{
  public:
    explicit NameConfirmationController(NameQuestion question);

    const NameQuestion &question() const { return m_question; }
    QString firstName() const { return m_firstName; }
    QString lastName() const { return m_lastName; }
    void setFirstName(const QString &name) { m_firstName = name; }
    void setLastName(const QString &name) { m_lastName = name; }

    void confirm(); // also Enter
    void continueWithBestGuess();
    void markNotFound();

    const NameAnswer &answer() const { return m_answer; }
    bool finished() const { return m_answer.choice != NameAnswer::Closed; }

  private:
    NameQuestion m_question;
    QString m_firstName;
    QString m_lastName;
    NameAnswer m_answer;
};

// Shows the dialog modally through the prompt seam and gives the user's
// answer. A test answers for the window "frmQueryUserReName" with `value`
// the choice and `files` the first and last name; Cancel is the close box.
NameAnswer AskUserForName(const NameQuestion &question);
