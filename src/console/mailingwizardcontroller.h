#pragma once

#include "shell/routine.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the list, message, delivery-options and console subsystems lend the
// mailing wizard when the program is built.
struct MailingWizardLent
{
    // Starts a new list: 0 contact database, 1 mailbox file, 2 blank list.
    // Answers empty or "<Cancel..." when no list was made.
    Routine<QString(int how)> createList;
    // Opens a list into a window; empty when it could not.
    Routine<QString(const QString &list)> viewList;
    Routine<void()> newMessage;
    Routine<void(const QString &message, const QString &list)> openMessage;
    Routine<void()> newDeliveryOptions;
    Routine<void(const QString &name)> editDeliveryOptions;
    // Shows the console (loading it); active when asked.
    Routine<void(bool activate)> showConsole;
};

// What the mailing wizard asks of the rest of the main program: what the
// other subsystems lend, and its own window.
struct MailingWizardHost
{
    MailingWizardLent lent;
    // Its own window: hidden while another window works for it, shown again
    // (modal over the main window after a list creation that made nothing).
    Routine<void()> hide;
    Routine<void(bool modal)> show;
    Routine<void()> close;
};

// The mailing wizard's state and rules (frmPVWalkWiz): ten pages walked with
// Back and Next, each page's check, the hand-back of items made by other
// windows, and Finish, which has the console record the mailing and send it.
// Every step runs without a click; the view only shows it and forwards what
// the user does.
class MailingWizardController
{
  public:
    enum Button { Help = 0, Exit = 1, Back = 2, Next = 3, Finish = 4 };
    static constexpr int PageCount = 10;
    static inline const QString Caption = QStringLiteral("Create a Plenvox Mailing");

    explicit MailingWizardController(MailingWizardHost host);
    ~MailingWizardController();
    MailingWizardController(const MailingWizardController &) = delete;
    MailingWizardController &operator=(const MailingWizardController &) = delete;

    // The loaded wizard, null when there is none.
    static MailingWizardController *instance();

    // Loading: clears the current names, marks the wizard open, fills the pickers.
    void load();
    // The first activation shows page 1.
    void activate();

    void HandleWizardButton(int index);
    bool ValidateWalkWizPage(int page);
    bool IsPageUsed(int page) const;
    // The hand-back of a saved item; empty optional when it is not for the page shown.
    std::optional<bool> ReturnValueGoNextPage(const QString &sReturnString, const QString &sRetDesc, int nPage);
    void HidePVWalkWiz();
    // The close question: false keeps the wizard open.
    bool queryClose();
    // The session is ending (or may end): a new group named or described on
    // its page and not made yet is made under a name of its own, which the
    // error log gives with reason, and the wizard goes on with it.
    void keepTypedWork(const QString &reason);
    // Unloading: the wizard-open flag drops and the console is enabled again.
    void unload();

    // Page 4's three ways to a new list, and the View buttons.
    void cmdSelect_Click(int index);
    void cmdSSOpenList_Click();
    void cmdSSOpenMsg_Click();
    void cmdSSExistingEmailOptions_Click();

    // The focus leaves the new group's name: false (and said) when the name
    // may not be used; the view puts the focus back.
    bool leaveGroupName();
    // The group picker drops down: its names are read again.
    void groupsDroppedDown();

    // The controls, as the user sets them.
    void setUseExistingGroup(bool existing);
    void setNewGroupName(const QString &name) { m_newGroupName = name; }
    void setGroupDescription(const QString &text) { m_groupDescription = text; }
    void setGroupPicked(const QString &name);
    void setNewList(bool newList);
    void setListPicked(const QString &name);
    void setNewMessage(bool newMessage);
    void setMessagePicked(const QString &name);
    void setNewDeliveryOptions(bool newOptions);
    void setDeliveryOptionsPicked(const QString &name);
    void setShowConsole(bool show) { m_showConsole = show; }
    void setSendNow(bool now) { m_sendNow = now; }

    // What the view shows.
    int currentPage() const { return m_page; }
    QString caption() const;
    bool backEnabled() const { return m_page > 1; }
    bool nextEnabled() const { return m_page < PageCount; }
    bool finishEnabled() const { return m_page == PageCount; }
    bool useExistingGroup() const { return m_useExistingGroup; }
    QString newGroupName() const { return m_newGroupName; }
    QString groupDescription() const { return m_groupDescription; }
    QString groupPicked() const { return m_groupPicked; }
    bool newList() const { return m_newList; }
    QString listPicked() const { return m_listPicked; }
    QString listDescription() const { return m_listDescription; }
    bool newMessage() const { return m_newMessage; }
    QString messagePicked() const { return m_messagePicked; }
    QString messageDescription() const { return m_messageDescription; }
    bool newDeliveryOptions() const { return m_newOptions; }
    QString deliveryOptionsPicked() const { return m_optionsPicked; }
    QString deliveryOptionsDescription() const { return m_optionsDescription; }
    bool showConsole() const { return m_showConsole; }
    bool sendNow() const { return m_sendNow; }
    QString returnName() const { return m_returnName; }
    QString returnDescription() const { return m_returnDescription; }
    QStringList groups() const { return m_groups; }
    QStringList lists() const { return m_lists; }
    QStringList messages() const { return m_messages; }
    QStringList deliveryOptions() const { return m_options; }
    int mailingRow() const { return m_mailingRow; }

    // The list part a mailing records: no folder, no trailing ".mdb".
    static QString mailingListName(const QString &currentList);

    // Called whenever the page or the pickers change.
    std::function<void()> changed;

  private:
    void fillPickers();
    void stepForward();
    void stepBack();
    void enterPage(int page);
    void showCurrentPage();
    bool validateGroupPage();
    bool validateMessagePage();
    bool validateOptionsPage();
    bool FinishMailingWizard();
    void finish();
    void refuse(const QString &message);
    void notify();

    MailingWizardHost m_host;
    int m_page = 1;
    int m_help = 37;
    bool m_activated = false;
    bool m_finishing = false;
    bool m_recorded = false;
    bool m_unloaded = false;
    int m_mailingRow = -1;
    bool m_useExistingGroup = false;
    QString m_newGroupName, m_groupDescription, m_groupPicked;
    QString m_groupMade; // the group this wizard has made, if any
    bool m_newList = true;
    QString m_listPicked, m_listDescription;
    bool m_newMessage = true;
    QString m_messagePicked, m_messageDescription;
    bool m_newOptions = true;
    QString m_optionsPicked, m_optionsDescription;
    bool m_showConsole = false;
    bool m_sendNow = true;
    QString m_returnName, m_returnDescription;
    QStringList m_groups, m_lists, m_messages, m_options;
};
