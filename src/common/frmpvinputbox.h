#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The program's own input box: a prompt, one text box, Ok and Cancel. Ok
// refuses an empty or blank entry with a message and keeps the box open.
class frmPVInputBox : public QDialog
{
    Q_OBJECT

  public:
    explicit frmPVInputBox(QWidget *parent = nullptr);

    // Shows the box modally. True when Ok ended it; sValue then holds the
    // text as typed (blanks kept), else an empty text. nLength 0 means no
    // limit; a non-empty sPasswordChar is shown in place of each character.
    bool PVInputBox(const QString &sPrompt, const QString &sTitle, QString &sValue, int nLength = 0,
                    const QString &sPasswordChar = {});
    // Sets the box up as PVInputBox does, without showing it.
    void prepare(const QString &sPrompt, const QString &sTitle, const QString &sValue, int nLength,
                 const QString &sPasswordChar);
    // The value the box gives back once it is hidden.
    QString result() const;

    QLabel *lblPrompt;
    QLineEdit *txtValue;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void cmdOK_Click();
    void cmdCancel_Click();

    bool m_cancelled = true;
    bool m_focusGiven = false;
};

// Asks through the prompt seam for the input box window "frmPVInputBox"
// (a test answers for it by name). True when the user confirmed with Ok;
// value holds the default on entry and the entered text on return (empty
// after Cancel).
bool ShowInputBox(const QString &prompt, const QString &title, QString &value, int maxLength = 0,
                  const QString &passwordChar = {});
