/*
 * The dialog's state lives in plain fields: the chosen option, the four header ticks, the
 * look-after text and which controls are enabled. `choose` keeps these consistent. Only Predefined
 * leaves the header boxes enabled, while UserDefined and All clear and disable them.
 * `RememberOptions` rebuilds the state from the driver's saved values. `cmdOK_Click` writes the
 * choice both into the current source file's fields and back into the driver's values. The
 * constructor has to find a current source file, because OK dereferences it.
 */
#include "import/searchoptionscontroller.h"

#include "platform/timescale.h"
#include "platform/ui/prompt.h"

SearchOptionsController::SearchOptionsController(AddrManager &driver)
    : m_driver(driver)
{
    if (!m_driver.gCurSrcFileO) {
        MsgBox(QStringLiteral("Please select a source file and then reinvoke this dialog."));
        aborted = 1;
        m_closed = true;
        return;
    }
    const QString type = m_driver.gCurSrcFileO->SrcFileType;
    // For these file types `m_choiceOpen` becomes false, so `optionEnabled` refuses Predefined and
    // UserDefined and All is chosen at once.
    if (type == QLatin1String("Binary") || type == QLatin1String("Text")) {
        m_choiceOpen = false;
        m_headersEnabled = false;
        m_lookAfterEnabled = false;
        choose(All);
    }
}

void SearchOptionsController::SetDefaults()
{
    setAllHeaders(false);
    // The tick is written directly, bypassing `setHeaderChecked`, so it holds even while the
    // header boxes are disabled.
    m_headerChecked.at(From) = true;
    m_lookAfterText.clear();
    choose(Predefined);
}

void SearchOptionsController::RememberOptions()
{
    m_values = m_driver.options;
    // Each flag is tested on its own; if several are 1, the last matching block decides the chosen
    // option.
    if (m_values.mOptLines == 1) {
        choose(Predefined);
        DoEvents();
        EnableChk();
        m_headerChecked = {m_values.mFrom == 1, m_values.mTo == 1, m_values.mCC == 1, m_values.mBCC == 1};
    }
    if (m_values.mOptMsg == 1) {
        choose(UserDefined);
        if (m_values.mText == 1)
            m_lookAfterText = m_values.mTextVal;
        clearHeaders();
    }
    if (m_values.mOptAll == 1)
        choose(All);
}

void SearchOptionsController::EnableChk()
{
    m_headersEnabled = true;
    m_lookAfterEnabled = false;
}

void SearchOptionsController::choose(Option option)
{
    // A refused option leaves the choice and every control state unchanged.
    if (!optionEnabled(option))
        return;
    m_chosen = option;
    switch (option) {
    case Predefined:
        EnableChk();
        break;
    case UserDefined:
        m_lookAfterEnabled = true;
        clearHeaders();
        break;
    case All:
        clearHeaders();
        m_lookAfterEnabled = false;
        break;
    case None:
        break;
    }
}

void SearchOptionsController::setHeaderChecked(Header header, bool checked)
{
    if (m_headersEnabled)
        m_headerChecked.at(header) = checked;
}

void SearchOptionsController::clearHeaders()
{
    setAllHeaders(false);
    m_headersEnabled = false;
}

void SearchOptionsController::setAllHeaders(bool checked)
{
    m_headerChecked.fill(checked);
}

void SearchOptionsController::cmdOK_Click()
{
    EmailSrcFileObj &file = *m_driver.gCurSrcFileO;
    // Reset first, so only the fields of the chosen option are set; all others go to the driver at
    // their defaults.
    m_values = {};
    if (m_chosen == Predefined) {
        file.SearchOption = QStringLiteral("Lines");
        m_values.mOptLines = 1;
        file.SearchText = 0;
        // Both pointer arrays follow the `Header` order From, To, CC, BCC, so index `i` pairs each
        // tick with its file field and its copy.
        qint16 *flags[HeaderCount] = {&file.SearchFrom, &file.SearchTo, &file.SearchCC, &file.SearchBCC};
        qint16 *copies[HeaderCount] = {&m_values.mFrom, &m_values.mTo, &m_values.mCC, &m_values.mBCC};
        for (int i = 0; i < HeaderCount; ++i) {
            *flags[i] = m_headerChecked.at(size_t(i)) ? 1 : 0;
            *copies[i] = *flags[i];
        }
    } else if (m_chosen == UserDefined) {
        file.SearchOption = QStringLiteral("Msg");
        m_values.mOptMsg = 1;
        file.SearchFrom = file.SearchTo = file.SearchCC = file.SearchBCC = 0;
        file.SearchText = 1;
        file.SearchTextVal = m_lookAfterText;
        m_values.mTextVal = m_lookAfterText;
        m_values.mText = 1;
    } else if (m_chosen == All) {
        file.SearchOption = QStringLiteral("All");
        m_values.mOptAll = 1;
    }
    m_driver.options = m_values;
    m_closed = true;
}
