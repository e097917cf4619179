#pragma once

#include "engine/sendengine.h"
#include "mailings/consoleoutline.h"

#include "common/stores/mailingstore.h"
#include "platform/db/database.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DeliveryOptionsWizard;
class clsListMgr;

// What the mailings console needs of the main program around it.
class ConsoleHost
{
  public:
    virtual ~ConsoleHost() = default;
    // Writes a key of section ApplicationDefaults of the settings file.
    virtual void saveSetting(const QString &key, const QString &value) = 0;
    // The program-wide current-mailing object.
    virtual clsListMgr &currentMailing() = 0;
    // Shows the send window modally for the current mailing; returns when it
    // has closed.
    virtual void ShowSendMailWindow() = 0;
    // The delivery-options wizard on a stored set, at a page above 0; list is
    // the mailing's list, offered to the wizard's selection filter.
    virtual void showDeliveryOptionsForMailing(const QString &deliveryOptions, const QString &list) = 0;
    // The delivery-options wizard, opened from the resend warning.
    virtual DeliveryOptionsWizard &deliveryOptionsWizard() = 0;
    // Opens the list's window.
    virtual void ShowListFromName(const QString &list) = 0;
    // Opens the message in a new message window, merged with the list.
    virtual void OpenMessage(const QString &message, const QString &list) = 0;
    // The chooser for mailing groups in its open mode (edit a description).
    virtual void editGroupDescription() = 0;
};

// The rules of the mailings console "Plenvox Central", callable without a
// click: its pickers and buttons, its outline of groups, lists and mailings
// over the system database, the mailing records and the send road, the
// outline's pop-up menus. The window frmPVCentral is a view over it. One
// console exists while it is loaded (instance()); the mailing groups and the
// list, message and delivery-options windows tell it their changes.
class ConsoleController : public QObject
{
    Q_OBJECT

  public:
    enum class Picker { Group, List, Message, DeliveryOptions };

    explicit ConsoleController(ConsoleHost &host, QObject *parent = nullptr);
    ~ConsoleController() override;

    // The loaded console, null when there is none.
    static ConsoleController *instance();

    // Loading: opens the system database, fills the outline, resets the
    // pickers and sets the buttons.
    void Load();
    // Whether the system database is open (else nothing is recorded).
    bool dataOpen() const { return m_db.isOpen(); }

    ConsoleOutline &outline() { return m_outline; }

    // Pickers.
    QString pickerText(Picker picker) const;
    void setPickerText(Picker picker, const QString &text);
    // The names each picker offers (the list picker's are read afresh).
    QStringList pickerItems(Picker picker);
    // A mouse press on the group, message or delivery-options picker: a
    // name that names nothing resets the pickers.
    void pickerPressed(Picker picker);
    void ResetMailingPickers();
    // Prepare New Mailing before its four pickers are filled: the keyboard
    // goes to the first empty one.
    void askForNewMailing();

    // Buttons.
    bool prepareEnabled() const { return m_prepareEnabled; }
    bool sendEnabled() const { return m_sendEnabled; }
    bool scheduleEnabled() const { return m_scheduleEnabled; }
    bool collapseEnabled() const { return m_collapseEnabled; }
    bool expandEnabled() const { return m_expandEnabled; }
    void cmdSSCreateMailing_Click();
    void cmdSSSendPlenvox_Click();
    void cmdScheduler_Click();
    void cmdOutlineCollapse_Click();
    void cmdOutlineExpand_Click();

    // Mailing records and the send road.
    int PrepareMailing(const QString &group, const QString &list, const QString &message,
                       const QString &deliveryOptions);
    int PrepareMailingUpdatingInterface(const QString &group, const QString &list, const QString &message,
                                        const QString &deliveryOptions);
    void SendPlenvoxIfPossible(int row);
    void SetCancelSendFlagForPVCentral(bool cancel) { m_cancelSend = cancel; }
    // Shows the new totals of a mailing whose results were recorded.
    void showMailResults(qint32 id, bool select);
    // Shows the dates sent and totals that the unattended senders and the
    // scheduler wrote since the outline was filled.
    void refreshSentCells();
    void DeleteSelectedMailing(int row);
    void DeleteMailingsOfGroup(const QString &group);

    // The outline's rows and selection.
    void SelectOutlineRow(int row);
    // The row under the pointer is the current row, which the menus act on.
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);
    // A click on a row.
    void grdFlex_Click(int row);
    void grdFlex_DblClick(int row);
    // The scroll tip of a row; nothing when the row has no name.
    std::optional<QString> scrollTip(int row) const;

    // The pop-up menu of the current row: which of its items are enabled,
    // in the menu's order.
    QList<bool> menuItemsEnabled() const;
    // A mouse button released on the grid: whether the row's pop-up menu
    // shows now (the right button over a row, and no menu was just dismissed).
    bool popupOnRelease(bool rightButton, int row);
    bool popupPending() const { return m_popupPending; }

    // Menu items, each on the current row.
    void mnuSelectPlenvoxForMailing();
    void mnuOpenPlenvox();
    void mnuDeletePlenvox();
    void mnuSelectListForMailing();
    void mnuOpenList();
    void mnuSelectMessageForMailing();
    void mnuOpenMessage();
    void mnuDeleteMailing();
    void mnuShowMailingOptions();
    void mnuSendMailing();

    // What other windows tell the console.
    int AddPlenvoxToPVDisplay(const QString &group);
    void RemovePlenvoxFromPVDisplay(const QString &group);
    void UpdatePlenvoxInPVDisplay(const QString &group);
    void UpdateListInPVDisplay(const QString &list);
    void UpdateMessageInPVDisplay(const QString &message);
    void UpdateDeliveryOptionsInPVDisplay();

  signals:
    // Something the window shows (pickers, buttons) has changed.
    void changed();
    // A picker takes the focus.
    void focusPicker(ConsoleController::Picker picker);

  private:
    class Lookups;
    bool groupExists(const QString &name);
    bool listExists(const QString &name);
    bool messageExists(const QString &name);
    bool deliveryOptionsExist(const QString &name);
    bool refusedMissing(const QString &group, const QString &list, const QString &message,
                        const QString &deliveryOptions);
    bool isMailingRow(int row) const;
    // Send's check of a mailing row: its stored mailing, or nothing after
    // telling why Send refuses it (its list is gone, or the mailing itself).
    std::optional<Mailing> mailingSendTakes(int row);
    void UpdatePrepareButton();
    void setSendButtons(bool enabled);
    void setLevelButtons();
    void menuStarts();
    void openGroupOfRow(int row);
    void openListOfRow(int row);
    void openMessageOfRow(int row);
    void selectForMailing(Picker picker, const QString &what);

    ConsoleHost &m_host;
    Database m_db;
    std::unique_ptr<Lookups> m_lookups;
    ConsoleOutline m_outline;
    QString m_pickers[4];
    bool m_prepareEnabled = false;
    bool m_sendEnabled = false;
    bool m_scheduleEnabled = false;
    bool m_collapseEnabled = false;
    bool m_expandEnabled = false;
    bool m_cancelSend = false;
    bool m_popupPending = false;
    int m_currentRow = -1;
};

// The results of a mailing sent from the main program, once its run has been
// recorded (mailingrecord.h): the console shows them when it is loaded, its
// record written or still waiting.
void ReturnMailResults(const MailingOutcome &outcome, bool selectRow);

// Each word with its first letter upper-case and the rest lower-case.
QString titleForm(const QString &name);
