#pragma once

#include <QString>
#include <QStringList>

// The account page of the POP3 wizard: named POP3 accounts kept in the
// system database, picked from a drop-down whose first item is
// "<New Account>", added, updated and removed, with Remember Password and
// the change flags the wizard's page check reads. The view mirrors these
// values and calls the event operations.
class POPAccountPage
{
  public:
    static inline const QString NewAccount = QStringLiteral("<New Account>");

    // ddAccountName
    QStringList items;
    int selected = 0;
    QString selectedText() const { return items.value(selected); }
    // txtUserName, txtPassword, txtPOPHostName, chkRememberPassword
    QString userName;
    QString password;
    QString host;
    bool rememberPassword = false;
    // cmdAdd, cmdRemove
    bool addEnabled = false;
    QString addCaption = QStringLiteral("Add this Account");
    bool removeEnabled = false;
    // Kept for the wizard's page check.
    bool mbAccountChanged = false;
    bool mbPasswordChanged = false;

    void FillAccountList();
    void LoadPOPAccount(const QString &accountName);
    // Stores the password only when it is given (callers pass the empty text
    // when it is not to be remembered). False, with a message, when the
    // password is too long to be remembered or the database refused.
    bool UpdatePOPAccount(const QString &accountName, const QString &user, const QString &passwordText,
                          const QString &hostName);
    static int FindComboItem(const QStringList &items, const QString &text);
    // Stores the boxes as the selected account, the password only while
    // Remember Password is checked; the boxes keep what was typed. False
    // when nothing was stored.
    bool updateSelectedAccount();

    // Events of the page.
    void selectItem(int index);
    void editUserName(const QString &text);
    void editPassword(const QString &text);
    void editHost(const QString &text);
    void clickRememberPassword(bool checked);
    void clickAdd();
    void clickRemove();

  private:
    bool InsertPOPAccount(const QString &accountName);
    void applyButtonRule();
    void emptyBoxes();
    void afterStore();
};
