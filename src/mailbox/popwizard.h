#pragma once

#include "mailbox/popaccountpage.h"
#include "mailbox/popdialogs.h"
#include "mailbox/processemail.h"
#include "mailbox/subjectphrases.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The POP3 wizard (frmPOPWizard): six pages that read a POP3 mailbox and
// apply what it finds to mailing lists, in one of three modes: 1 returned
// mail, 2 subscriptions, 3 mailbox import. This controller holds every value
// of the window and runs each step without a click; the view mirrors it.
class POPWizard
{
  public:
    // What Finish asks of the main window.
    struct Host
    {
        std::function<void(QString &path)> showList;
        // The summary box over the new list, with what became of the
        // addresses found (ImportRowsAccount::text()).
        std::function<void(const QString &path, const QString &title, const QString &rowsAccount)> listSummary;
        std::function<void()> refreshListWindows;
    };

    // Nothing for an unknown mode, after saying so.
    static std::unique_ptr<POPWizard> create(int iWizType, Host host);

    int miWizardMode = 1;
    QString mstrTitle;
    int miCurrentPage = 1;
    static constexpr int miPageCount = 6;
    bool exited = false;
    bool closed = false; // the window is to unload
    bool hidden = false; // Finish is applying: the window is out of the way

    POPAccountPage account;
    SubjectPhraseTree phrases;
    bool chkDeleteMailFromServer = false;
    int optFilterMethod = 1; // page 2
    bool filterOption0Visible = true;
    int optMethod = 0; // page 4
    bool chkSaveCreatedList = true;
    int optAction = 0; // page 5
    bool actionOptionsVisible = true;
    QList<std::pair<QString, bool>> lstApplicableLists;
    QStringList lstStatus; // page 6
    QString lblStatus2;
    QString lblCaption;
    int helpContext = 0;

    struct Buttons
    {
        bool help = false, exit = true, back = false, next = true, finish = false, start = true, stop = false;
    } buttons;

    // Kept values.
    QString mstrAccountName = POPAccountPage::NewAccount;
    QString mstrUserName, mstrPassword, mstrHostName;
    bool mbDeleteFromServer = false;
    int miFilterMethod = 1;
    QStringList mstrSearchPhrases;
    bool mbUpdateLists = true;
    bool mbCreateList = true;
    int miListAction = 0;
    ApplicableLists mstrApplicableLists;
    bool mbProcessingDone = false;
    QString mstrNewListPath;
    QString mstrRowsAccount; // what became of the addresses the run found
    DeleteMessageList mlDeleteMessageList;
    // What Finish's status report showed last.
    StatusTable statusReport;
    // The port of every POP3 session; 110 in the program.
    quint16 popPort = 110;

    // Buttons.
    void Next();
    void Back();
    void Exit();
    bool Finish();
    void Start();
    void Stop();
    // The window's own close command; False when the user stays.
    bool queryClose();

    bool SetPOPActionFlags(int page);
    bool ValidatePOPWizardPage(int page, bool movingForward);
    // What the page shows becomes the wizard's values, unchecked: Next
    // keeps it once the page's check passed, Back whatever it holds.
    void keepPOPWizardPage(int page);
    void EnterPOPWizardPage(int page);
    void ShowPOPWizardPage();
    void AddStatusLine(const QString &text);
    void FillApplicableLists();
    bool ApplyPOPActions();
    static QString GetListFilePath(const QString &listName);

    // Called after each change the view should show.
    std::function<void()> changed;

  private:
    POPWizard(int mode, Host host);
    void notify();
    void SetPOPWizardCaptions(int page);
    void UpdatePOPWizardButtons();
    void DeleteProcessedMail();
    void applyToLists(StatusTable &status);
    void markAddressesOnNoList(const QSet<QString> &matched, StatusTable &status);
    ProcessEMail *newProcessor();

    Host m_host;
    std::unique_ptr<ProcessEMail> m_process;
    // The login of the run, for the deletion that follows it.
    QString m_runHost, m_runUser, m_runPassword;
};
