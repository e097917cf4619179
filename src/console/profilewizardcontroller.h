#pragma once

#include "common/stores/deliveryoptionsstore.h"

#include <QString>
#include <QStringList>

#include <functional>

// The delivery-options wizard's state and rules (frmPVProfileWiz): seven
// pages walked with Back and Next, each page's checks, the controls that
// keep each other in step, opening a new, an existing or the default set,
// Finish and closing. Every step runs without a click; the view only shows
// it and forwards what the user does.
class ProfileWizardController
{
  public:
    enum Button { Help = 0, Exit = 1, Back = 2, Next = 3, Finish = 4 };
    static constexpr int PageCount = 7;

    // Opener's modes, set before load(): a new set, or the default set.
    bool NewSet = false;
    bool gbDefProfile = false;
    // The recipients filter of the set being edited.
    QString &StrSQLQuery() { return m_values.StrSQLQuery; }

    // Ends the whole program (Exit in default mode); the program's closes this
    // wizard and then the main window, a test records it.
    std::function<void()> endProgram;

    // Loading the window: caption, name box and the list picker.
    void load();
    // Loads a stored set; false (and said) when it is missing.
    bool LoadProfile(const QString &CurProfile);
    // Starts a new set as a copy of the default set.
    void NewProfile();
    // Shows that page (1..7) without checks.
    void GoToPage(int JumpPage);
    // Closes without any question.
    void ForceUnload();
    // The first activation shows page 1.
    void activate();

    // The wizard buttons (Help, Exit, Back, Next, Finish).
    void HandleWizardButton(int index);
    // The page's checks; true lets the page be left.
    bool ValidateProfilePage(int page);
    // The close box (or Exit) asks to close: false when the window stays.
    // When the system ends the program it goes without a question.
    bool queryClose();
    // The focus leaves the name box (not towards Exit when exitFocused).
    void leaveNameBox(bool exitFocused);
    // "Specify Filter..": the criteria builder edits StrSQLQuery.
    void specifyFilter();

    // The controls, as typed or clicked.
    const ProfileFormValues &values() const { return m_values; }
    ProfileFormValues &edit() { return m_values; }
    void setSendFiltered(bool filtered) { m_values.optSendFiltered = filtered; }
    void setSentFlag(const QString &text);
    void setBlockSendToN(bool toN) { m_values.optBlockSendToN = toN; }
    void setTimedBlocks(bool checked);
    void setInsertDelay(bool checked);
    void setTimedBlockAll(bool checked);
    void setListName(const QString &list) { m_listName = list; }

    // What the view shows.
    int currentPage() const { return m_page; }
    QString caption() const { return m_caption; }
    QString introduction() const;
    QString nameLabel() const;
    bool nameBoxShown() const { return m_nameShown; }
    bool nameBoxEnabled() const { return m_nameBoxEnabled; }
    QString existingName() const { return m_existingName; }
    bool backEnabled() const { return m_page > 1; }
    bool nextEnabled() const { return m_page < PageCount; }
    bool finishEnabled() const;
    bool filterControlsEnabled() const { return m_values.optSendFiltered; }
    bool unsentControlsEnabled() const { return m_values.optBlockSendToN; }
    bool timedBlockAll() const { return m_timedBlockAll; }
    bool listFixed() const { return m_listFixed; }
    QString fixedListName() const { return m_fixedList; }
    QStringList listNames() const { return m_listNames; }
    QString listName() const { return m_listName; }
    int helpContext() const { return 111 + m_page; }
    bool closed() const { return m_closed; }
    // The field a failed check sends the focus to (a control's name).
    QString focusRequest() const { return m_focus; }

  private:
    void ShowCurrentPage();
    void EnterPage(int page);
    void FillListCombo();
    bool validateName();
    bool validateAddresses();
    bool validateFilter();
    bool validateCounts();
    bool validateTiming();
    bool numbersInRange();
    bool SaveDeliveryOptions();
    void syncTimedBlockAll();
    void close();
    bool refuse(const QString &message, const QString &focus, int style = 48);

    ProfileFormValues m_values;
    int m_page = 1;
    bool m_activated = false;
    bool m_checkName = false;
    bool m_finishing = false;
    bool m_forceUnload = false;
    bool m_syncing = false;
    bool m_closed = false;
    bool m_nameBoxEnabled = true;
    bool m_nameShown = false;
    bool m_timedBlockAll = false;
    bool m_listFixed = false;
    QString m_fixedList;
    QString m_caption;
    QString m_wizardCaption;
    QString m_description;
    QString m_overwriteAgreed; // the stored name the user agreed to replace
    QString m_existingName = QString::fromLatin1(DefaultProfileName);
    QStringList m_listNames;
    QString m_listName;
    QString m_focus;
};
