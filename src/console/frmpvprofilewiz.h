/*
 * Declares the dialog for the delivery-options wizard and the object that opens it. The dialog
 * holds a ProfileWizardController by reference, displays that controller's state and passes the
 * user's input back to it. Most text and number controls are tied to a ProfileFormValues member
 * through a pointer-to-member. ProfileWizardWindows implements both DeliveryOptionsWizard and
 * ProfileWizard, and each of its entry points goes through run() with a controller.
 */
#pragma once

#include "console/profilewizardcontroller.h"
#include "mailings/deliveryoptionscommands.h"
#include "shell/listenginehost.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

// The delivery-options wizard's view: shows the controller's state and
// forwards what the user types and clicks.
class frmPVProfileWiz : public QDialog
{
  public:
    explicit frmPVProfileWiz(ProfileWizardController &wizard, QWidget *parent = nullptr);

    // Gives callers the same controller the dialog was built on. Because the dialog stores a
    // reference to it, the controller must outlive the dialog.
    ProfileWizardController &controller() { return m_wizard; }
    // Shows the controller's state.
    void refresh();

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    QWidget *buildPage(int page);
    // When field is given, it names the ProfileFormValues string that the edit is bound to. It may
    // be left null.
    QLineEdit *lineEdit(const char *name, int limit, const QString ProfileFormValues::*field = nullptr);
    // The field pointer is required here, unlike lineEdit, so every digits-only edit is bound to a
    // form value.
    QLineEdit *digitsEdit(const char *name, int limit, QString ProfileFormValues::*field);
    // A typed number with arrows that step it within its range.
    QSpinBox *stepBox(const char *name, int min, int max, int step, QString ProfileFormValues::*field);
    // Puts the text of the given ProfileFormValues member into the spin box.
    void showNumber(QSpinBox *box, QString ProfileFormValues::*field);
    void button(int index);
    void afterChange();
    void focusRequested();
    void focusStep();

    // This is a reference, so the dialog neither owns nor replaces the controller it was
    // constructed with.
    ProfileWizardController &m_wizard;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_existingName = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLineEdit *m_from = nullptr, *m_replyTo = nullptr, *m_errorsTo = nullptr, *m_xurl = nullptr;
    QRadioButton *m_everyone = nullptr, *m_filtered = nullptr;
    QPushButton *m_filter = nullptr;
    QComboBox *m_list = nullptr;
    QLabel *m_fixedList = nullptr;
    QCheckBox *m_sentFlagCheck = nullptr;
    QLineEdit *m_sentFlag = nullptr;
    QRadioButton *m_toAll = nullptr, *m_toN = nullptr;
    QLineEdit *m_blockNumber = nullptr;
    QCheckBox *m_notFlagged = nullptr;
    QLineEdit *m_flagToCheck = nullptr;
    QCheckBox *m_timedBlocks = nullptr, *m_insertDelay = nullptr, *m_noDelays = nullptr;
    QSpinBox *m_blockSize = nullptr, *m_msgDelay = nullptr;
    QLineEdit *m_timeIncr = nullptr;
    QLineEdit *m_server = nullptr;
    QPushButton *m_buttons[5] = {};
    bool m_refreshing = false;
};

// Opens the wizard for the program: the commands' new and existing sets, and
// the start-up check's default set.
class ProfileWizardWindows : public DeliveryOptionsWizard, public ProfileWizard
{
  public:
    explicit ProfileWizardWindows(QWidget *parent = nullptr)
        : m_parent(parent)
    {}
    void newSet() override;
    bool editSet(const QString &name, int page) override;
    void NewProfile() override;
    void showModal() override;

  private:
    void run(ProfileWizardController &wizard);
    // The parent widget that was given at construction.
    QWidget *m_parent;
};
