/*
 * Runs the delivery-options wizard without any window. It holds the set being edited in m_values
 * and walks seven pages, checking a page as it is left and storing the set on Finish. load() reads
 * the NewSet and gbDefProfile modes, which the opener sets beforehand; then LoadProfile or
 * NewProfile fills m_values, and activate() shows page 1. Every page change goes through
 * EnterPage, which prepares pages 4, 6 and 7 from the program state, and then ShowCurrentPage,
 * which rebuilds the caption. A failed check shows a box and leaves a control name in m_focus for
 * the view to focus.
 */
#include "console/profilewizardcontroller.h"

#include "common/generalprocedures.h"
#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "mailings/consolecontroller.h"
#include "mailings/mailevent.h"
#include "platform/terminationsignal.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "shell/listenginehost.h"
#include "shell/objectnames.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"

#include <QDateTime>
#include <QLocale>

#include <limits>

namespace {

const QString SampleAddress = QStringLiteral("someone@example.com");
// Shared by validateName, for an empty name, and by leaveNameBox, for a blank name.
const QString NameMessage = QStringLiteral("Please enter a name for your delivery options.");

QString placeholderServer()
{
    return QString::fromLatin1(PlaceholderMailServer);
}

// "The 'X' address is invalid." box of page 3.
void invalidAddress(const QString &which)
{
    MsgBox(QStringLiteral("The '%1' address is invalid.  \r\n\r\nPlease re-enter using a valid email address format.  "
                          "\r\nFor example: %2")
               .arg(which, SampleAddress),
           vbExclamation, QStringLiteral("Invalid '%1' Address").arg(which));
}

// True at the first character in Unicode category Cc, such as CR, LF or tab; an empty string
// yields false.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// Whether a digits-only box holds a whole number no greater than max (an
// empty box passes: whether it may be empty is its page's check).
bool numberFits(const QString &text, qint64 max)
{
    if (text.isEmpty())
        return true;
    bool ok = false;
    // toLongLong fails for letters and for values beyond qint64. A leading minus parses but is
    // rejected below. For example, "2147483648" against the qint32 maximum 2147483647 parses but
    // fails the range test.
    const qint64 n = text.toLongLong(&ok);
    return ok && n >= 0 && n <= max;
}

} // namespace

void ProfileWizardController::load()
{
    // These per-opening flags are reset here because the same controller may be loaded again after
    // close().
    m_finishing = false;
    m_forceUnload = false;
    m_nameShown = NewSet;
    m_wizardCaption = NewSet ? QStringLiteral("Create a New Set of Plenvox Mail Delivery Options")
                             : QStringLiteral("View or Modify a Set of Plenvox Mail Delivery Options");
    m_caption = m_wizardCaption;
    m_nameBoxEnabled = NewSet;
    // Only the server is seeded here; LoadProfile or NewProfile later replace all of m_values.
    m_values.txtSMTPServer = programState().settings.MailServer;
    m_syncing = false;
    FillListCombo();
    m_page = 1;
    // The default set is always stored under its fixed name, so its name box stays disabled even
    // when the set is new.
    if (gbDefProfile)
        m_nameBoxEnabled = false;
}

QString ProfileWizardController::introduction() const
{
    return QStringLiteral("This wizard will walk you through creating a set of Delivery Options. These options control "
                          "how your mailing will be sent.\r\n\r\nOnce these Delivery Options are created, you can use "
                          "them for other mailings in the future.  This gives you maximum control over your mailings "
                          "with minimum effort.\r\n\r\nNote: This initialization procedure must be completed in order "
                          "to Plenvox to run");
}

QString ProfileWizardController::nameLabel() const
{
    return m_nameShown ? QStringLiteral("What do you want to call this set of Delivery Options?")
                       : QStringLiteral("Current Profile Name:");
}

void ProfileWizardController::FillListCombo()
{
    try {
        m_listNames = ListRegistryStore().listNames();
    } catch (const VbError &) {
        m_listNames.clear(); // an unreadable registry leaves the picker empty
    }
    // value(0) yields an empty name when no lists exist, which makes specifyFilter refuse outside
    // the mailing wizard.
    m_listName = m_listNames.value(0);
}

bool ProfileWizardController::LoadProfile(const QString &CurProfile)
{
    bool result = true;
    // An existing set keeps its name: validateName then skips the validity and overwrite checks,
    // and the name box is disabled.
    m_checkName = false;
    m_nameBoxEnabled = false;
    try {
        if (!DeliveryOptionsStore().exists(CurProfile)) {
            MsgBox(QStringLiteral("The Mail Delivery Options named %1 is no longer available or is damaged. \r\nYou can "
                                  "either re-create it, or delete the reference to it and try another.")
                       .arg(CurProfile),
                   vbOKOnly, QStringLiteral("This Mail Delivery Option Set Not Available"));
            return false;
        }
        // Made current before reading, so the program points at this set even if the read below
        // throws.
        programState().currentDeliveryOptions = CurProfile;
        MailEvent set;
        set.GetMEPFromDB(CurProfile);
        m_values = set.LoadProfileWizard();
        // The "all at once" option is derived from the two loaded timing checkboxes.
        syncTimedBlockAll();
        m_existingName = m_values.txtPVProfile;
    } catch (const VbError &e) {
        // A read error is reported as its number and description.
        MsgBox(QString::number(e.number()) + QLatin1Char(' ') + e.description());
    }
    return result;
}

void ProfileWizardController::NewProfile()
{
    // A new name must pass validateName's validity and overwrite checks.
    m_checkName = true;
    MailEvent set;
    set.GetMEPFromDB(QString::fromLatin1(DefaultProfileName));
    m_values = set.LoadProfileWizard();
    syncTimedBlockAll();
    // The copy of the default set takes the server from the program settings rather than the
    // stored one.
    m_values.txtSMTPServer = programState().settings.MailServer;
    if (gbDefProfile) {
        m_values.txtPVProfile = QString::fromLatin1(DefaultProfileName);
    } else {
        // The C locale keeps month abbreviations in English whatever the user's locale. The time
        // uses dots instead of colons, so the name holds no ':', which leaveNameBox lists as
        // forbidden.
        m_values.txtPVProfile = QStringLiteral("New  ") + QLocale::c().toString(QDateTime::currentDateTime(),
                                                                                QStringLiteral("MMM-dd-yyyy HH.mm.ss"));
        m_values.txtMEDescription.clear();
    }
}

void ProfileWizardController::GoToPage(int JumpPage)
{
    // Clamped, so 0 shows page 1 and 9 shows page 7; no page check runs on a jump.
    m_page = std::clamp(JumpPage, 1, PageCount);
    EnterPage(m_page);
    ShowCurrentPage();
}

void ProfileWizardController::activate()
{
    // Only the first activation resets the caption; close() clears the flag, so a reopened wizard
    // starts over.
    if (m_activated)
        return;
    m_activated = true;
    ShowCurrentPage();
}

void ProfileWizardController::ShowCurrentPage()
{
    // For example, page 3 gives "<wizard caption> - Step 3 of 7".
    m_caption = m_wizardCaption + QStringLiteral(" - Step ") + QString::number(m_page) + QStringLiteral(" of ") +
                QString::number(PageCount);
}

bool ProfileWizardController::finishEnabled() const
{
    // A new set can finish only from the last page; an existing set can finish from page 2 on.
    if (NewSet)
        return m_page == PageCount;
    return m_page > 1;
}

void ProfileWizardController::EnterPage(int page)
{
    const ProgramState &state = programState();
    if (page == 4) {
        // Inside the mailing wizard, or when opened from the console, the recipients list is the
        // program's current list and cannot be picked.
        m_listFixed = state.mailingWizardOpen || state.deliveryOptionsWizardFromConsole;
        if (m_listFixed)
            m_fixedList = state.currentList;
    } else if (page == 6) {
        syncTimedBlockAll();
    } else if (page == 7) {
        // A placeholder server is swapped for the configured one. If the settings hold none, the
        // placeholder comes back, so page 7 never shows an empty server.
        if (m_values.txtSMTPServer.compare(placeholderServer(), Qt::CaseInsensitive) == 0) {
            m_values.txtSMTPServer = state.settings.MailServer;
            if (m_values.txtSMTPServer.isEmpty())
                m_values.txtSMTPServer = placeholderServer();
        }
    }
}

void ProfileWizardController::HandleWizardButton(int index)
{
    // Cleared so that a focus request from an earlier failed check is not acted on again.
    m_focus.clear();
    switch (index) {
    case Help:
        // The context is 111 plus the page, so page 3 opens topic 114.
        ShowHelp(QString::number(helpContext()));
        break;
    case Exit:
        // In default mode Exit offers to end the whole program. On No it falls through, and
        // queryClose then keeps the window open because the default set is still unstored.
        if (gbDefProfile &&
            MsgBox(QStringLiteral("This will exit Plenvox.  Are you sure you wish to exit?"), vbYesNo | vbInformation,
                   m_wizardCaption) == vbYes) {
            if (endProgram)
                endProgram();
            return;
        }
        m_finishing = false;
        // NewSet is forced so that queryClose asks its lose-changes question even for an existing
        // set.
        NewSet = true;
        if (queryClose())
            close();
        break;
    case Back:
        if (m_page > 1) {
            --m_page;
            EnterPage(m_page);
            ShowCurrentPage();
        }
        break;
    case Next:
        // Next moves only when the page being left passes its check; Back never checks.
        if (m_page < PageCount && ValidateProfilePage(m_page)) {
            ++m_page;
            EnterPage(m_page);
            ShowCurrentPage();
        }
        break;
    case Finish:
        m_finishing = true;
        // Every page that holds input is checked: pages skipped by a jump
        // would otherwise be stored unchecked.
        for (int page = 2; page < PageCount; ++page) {
            if (!ValidateProfilePage(page)) {
                // The focus request set by the failed check stays in m_focus, since GoToPage does
                // not clear it.
                GoToPage(page);
                m_finishing = false;
                return;
            }
        }
        // Ranges are checked after the page checks, and nothing is stored unless both pass.
        if (!numbersInRange() || !SaveDeliveryOptions()) {
            m_finishing = false;
            return;
        }
        // Once the default set is stored, queryClose no longer holds the window open.
        gbDefProfile = false;
        if (ConsoleController *console = ConsoleController::instance())
            console->UpdateDeliveryOptionsInPVDisplay();
        close();
        break;
    default:
        break;
    }
}

bool ProfileWizardController::refuse(const QString &message, const QString &focus, int style)
{
    // Returning false lets every check end with "return refuse(...)".
    MsgBox(message, style);
    m_focus = focus;
    return false;
}

bool ProfileWizardController::ValidateProfilePage(int page)
{
    switch (page) {
    case 2:
        return validateName();
    case 3:
        return validateAddresses();
    case 4:
        return validateFilter();
    case 5:
        return validateCounts();
    case 6:
        return validateTiming();
    // Pages 1 and 7 hold nothing that needs checking.
    default:
        return true;
    }
}

bool ProfileWizardController::validateName()
{
    // The description is captured here so that SaveDeliveryOptions can hand it back to the mailing
    // wizard.
    m_description = m_values.txtMEDescription;
    m_values.txtPVProfile = m_values.txtPVProfile.trimmed(); // stored and compared without outer blanks
    const QString &name = m_values.txtPVProfile;
    if (name.isEmpty())
        return refuse(NameMessage, QStringLiteral("txtPVProfile"), vbExclamation);
    if (!m_checkName)
        return true;
    // leaveNameBox(false) shows the invalid-name box and sets the focus to the name box.
    if (!IsValidObjectName(name)) {
        leaveNameBox(false);
        return false;
    }
    // Every stored name asks before it is replaced, once per name.
    bool taken = false;
    try {
        taken = DeliveryOptionsStore().exists(name);
    } catch (const VbError &e) {
        return refuse(QString::number(e.number()) + QLatin1Char(' ') + e.description(), QStringLiteral("txtPVProfile"),
                      vbExclamation);
    }
    if (taken) {
        // Only the last agreed name is remembered. Next and then Finish on the same name ask once;
        // changing the name asks again.
        if (name != m_overwriteAgreed &&
            MsgBox(QStringLiteral("That Delivery Options name is being used. Overwrite?"), vbYesNo | vbExclamation) !=
                vbYes) {
            m_focus = QStringLiteral("txtPVProfile");
            return false;
        }
        m_overwriteAgreed = name;
        return true;
    }
    // Only a free name becomes current here; a replaced name becomes current in
    // SaveDeliveryOptions.
    programState().currentDeliveryOptions = name;
    return true;
}

bool ProfileWizardController::validateAddresses()
{
    // All fields are checked in one pass, so each bad address shows its own box. From is required;
    // Reply To and Errors To may stay empty. No focus is requested.
    bool ok = true;
    if (m_values.txtFromField.isEmpty()) {
        MsgBox(QStringLiteral("The 'From' address is required. Please enter a valid email address."));
        ok = false;
    } else if (!IsValidEmailAddress(m_values.txtFromField)) {
        invalidAddress(QStringLiteral("From"));
        ok = false;
    }
    if (!m_values.txtReplyTo.isEmpty() && !IsValidEmailAddress(m_values.txtReplyTo)) {
        invalidAddress(QStringLiteral("Reply To"));
        ok = false;
    }
    if (!m_values.txtErrorsTo.isEmpty() && !IsValidEmailAddress(m_values.txtErrorsTo)) {
        invalidAddress(QStringLiteral("Errors To"));
        ok = false;
    }
    // The X-URL goes into a mail header line.
    if (hasControlCharacter(m_values.txtXURL)) {
        MsgBox(QStringLiteral("The X-URL cannot contain line breaks or other control characters."), vbExclamation);
        ok = false;
    }
    return ok;
}

bool ProfileWizardController::validateFilter()
{
    // A filter is required only when "send filtered" is chosen; a query of blanks counts as none.
    if (m_values.optSendFiltered && m_values.StrSQLQuery.trimmed().isEmpty())
        return refuse(QStringLiteral("Please specify a filter with 'Specify Filter..', or choose 'Send to everyone on "
                                     "the list'."),
                      QStringLiteral("cmdSSApplyFilter"), vbExclamation);
    return true;
}

bool ProfileWizardController::validateCounts()
{
    // The count matters only when "Send to the First" is chosen.
    if (!m_values.optBlockSendToN)
        return true;
    const QString &number = m_values.txtBlockSendNumber;
    if (number.isEmpty())
        return refuse(QStringLiteral("Please enter a number for 'Send to the First' addresses."),
                      QStringLiteral("txtBlockSendNumber"), vbExclamation);
    // Sending to the first 0 addresses would send nothing at all.
    if (!numberFits(number, std::numeric_limits<qint32>::max()) || number.toLongLong() < 1)
        return refuse(QStringLiteral("Please enter a number from 1 to %1 for 'Send to the First'.")
                          .arg(std::numeric_limits<qint32>::max()),
                      QStringLiteral("txtBlockSendNumber"), vbExclamation);
    return true;
}

bool ProfileWizardController::validateTiming()
{
    // The timed-block size is tested before the wait, and only the first of those two that is
    // empty is reported. When the delay box is empty too, its focus request replaces the earlier
    // one.
    bool ok = true;
    if (m_values.chkSSTimedBlocks) {
        if (m_values.txtTimedBlockSize.isEmpty())
            ok = refuse(QStringLiteral("Please enter a number for 'Send in Blocks'."),
                        QStringLiteral("txtTimedBlockSize"), vbExclamation);
        else if (m_values.txtTimeIncr.isEmpty())
            ok = refuse(QStringLiteral("Please enter a number for 'Wait __ Minutes'."), QStringLiteral("txtTimeIncr"),
                        vbExclamation);
    }
    if (m_values.chkSSInsertDelay && m_values.txtMsgDelay.isEmpty())
        ok = refuse(QStringLiteral("Please enter a number for 'Insert a Delay'."), QStringLiteral("txtMsgDelay"),
                    vbExclamation);
    return ok;
}

bool ProfileWizardController::numbersInRange()
{
    struct Box
    {
        // A pointer to the member to test, so one loop covers all four boxes.
        const QString ProfileFormValues::*text;
        qint64 max;
        const char *control;
        int page;
        const char *caption;
    };
    static const Box boxes[] = {
        {&ProfileFormValues::txtBlockSendNumber, std::numeric_limits<qint32>::max(), "txtBlockSendNumber", 5,
         "Send to the First"},
        {&ProfileFormValues::txtTimedBlockSize, std::numeric_limits<qint32>::max(), "txtTimedBlockSize", 6,
         "Send in Blocks"},
        {&ProfileFormValues::txtTimeIncr, std::numeric_limits<qint16>::max(), "txtTimeIncr", 6, "Wait __ Minutes"},
        {&ProfileFormValues::txtMsgDelay, std::numeric_limits<qint32>::max(), "txtMsgDelay", 6, "Insert a Delay"},
    };
    // Every box is checked whatever its checkbox says. For example, a wait of "40000" jumps to
    // page 6 and asks for a number from 0 to 32767 for 'Wait __ Minutes'.
    for (const Box &box : boxes) {
        if (!numberFits(m_values.*box.text, box.max)) {
            GoToPage(box.page);
            return refuse(QStringLiteral("Please enter a number from 0 to %1 for '%2'.")
                              .arg(box.max)
                              .arg(QLatin1String(box.caption)),
                          QLatin1String(box.control), vbExclamation);
        }
    }
    return true;
}

bool ProfileWizardController::SaveDeliveryOptions()
{
    // The values are bound when stored, so quotes are kept as typed.
    try {
        // Storing comes first; only a stored set becomes current, is saved as the default setting
        // and is handed back.
        MailEvent::storeMEP(m_values);
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("The Delivery Options could not be saved.\r\n") + QString::number(e.number()) +
                   QLatin1Char(' ') + e.description(),
               vbExclamation, m_wizardCaption);
        return false;
    }
    ProgramState &state = programState();
    state.currentDeliveryOptions = m_values.txtPVProfile;
    settingsFile().SaveSetting(QStringLiteral("ApplicationDefaults"), QStringLiteral("MailEventProfile"),
                               state.currentDeliveryOptions);
    if (state.mailingWizardOpen)
        listEngineHost().ReturnValueGoNextPage(state.currentDeliveryOptions, m_description, 8);
    return true;
}

void ProfileWizardController::leaveNameBox(bool exitFocused)
{
    // The validity check comes first. The blank-name box follows only when the focus is not moving
    // to Exit, so leaving by Exit is not stopped by an empty name.
    if (!IsValidObjectName(m_values.txtPVProfile)) {
        refuse(QStringLiteral("Please Enter a Valid Filename. A valid filename cannot conatain the following "
                              "characters:    \"  *  ?  /  \\  |  :  ;   the file must also begin with a letter or a "
                              "number."),
               QStringLiteral("txtPVProfile"), vbExclamation);
        return;
    }
    if (!exitFocused && m_values.txtPVProfile.trimmed().isEmpty())
        refuse(NameMessage, QStringLiteral("txtPVProfile"), vbExclamation);
}

void ProfileWizardController::specifyFilter()
{
    const ProgramState &state = programState();
    QString list = state.currentList;
    // Inside the mailing wizard or from the console the filter applies to the program's current
    // list, the one page 4 shows as fixed; otherwise it applies to the picked list.
    if (!state.mailingWizardOpen && !state.deliveryOptionsWizardFromConsole) {
        list = m_listName;
        if (list.isEmpty()) {
            MsgBox(QStringLiteral("You must select a list first"));
            return;
        }
    }
    std::optional<QString> file;
    try {
        file = ListRegistryStore().listPath(list);
    } catch (const VbError &) {
    }
    if (!file) {
        MsgBox(QStringLiteral("List file not found"));
        return;
    }
    // The builder starts from the current query, and its answer replaces it.
    m_values.StrSQLQuery = listEngineHost().ShowSQLDialog(QStringLiteral("AddressList"), false,
                                                          ListFolder() + *file, m_values.StrSQLQuery);
}

void ProfileWizardController::setSentFlag(const QString &text)
{
    // One typed value fills both the flag to set and the flag to check.
    m_values.txtSentFlag = text;
    m_values.txtSentFlagToCheck = text;
}

void ProfileWizardController::setTimedBlocks(bool checked)
{
    m_values.chkSSTimedBlocks = checked;
    // Each timing checkbox change re-derives the "all at once" option.
    syncTimedBlockAll();
}

void ProfileWizardController::setInsertDelay(bool checked)
{
    m_values.chkSSInsertDelay = checked;
    syncTimedBlockAll();
}

void ProfileWizardController::setTimedBlockAll(bool checked)
{
    m_timedBlockAll = checked;
    // "All at once" clears both timing options. Unchecking it turns the delay back on, which keeps
    // the state consistent with syncTimedBlockAll.
    if (checked) {
        m_values.chkSSTimedBlocks = false;
        m_values.chkSSInsertDelay = false;
    } else {
        m_values.chkSSInsertDelay = true;
    }
}

void ProfileWizardController::syncTimedBlockAll()
{
    // "All at once" means neither sending in timed blocks nor inserting a delay.
    m_timedBlockAll = !m_values.chkSSTimedBlocks && !m_values.chkSSInsertDelay;
}

void ProfileWizardController::ForceUnload()
{
    // The flag stays set until the next load(), so any later queryClose closes without asking.
    m_forceUnload = true;
    close();
}

bool ProfileWizardController::queryClose()
{
    // The system ends the program: nobody is there to answer, nor to finish
    // the set, and the wizard goes as its Exit would let it go. A default
    // set still missing is asked for again at the next start.
    if (m_closed || terminationRequested())
        return true;
    // The question is asked only for a new set that is neither being finished nor forced closed.
    if (!m_forceUnload && NewSet && !m_finishing &&
        MsgBox(QStringLiteral("Are you sure you wish to exit?  Any changes you made in the wizard will be lost\r\nUse "
                              "the finish button to save modifications."),
               vbYesNo | vbInformation, m_wizardCaption) != vbYes)
        return false;
    // The default set must be stored before the program goes on.
    return !gbDefProfile || m_forceUnload;
}

void ProfileWizardController::close()
{
    // m_closed makes later queryClose calls answer true at once. Clearing the console flag lets a
    // later opening pick its own list.
    m_closed = true;
    m_activated = false;
    programState().deliveryOptionsWizardFromConsole = false;
}
