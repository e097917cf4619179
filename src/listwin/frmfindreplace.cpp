/*
 * Runs find and replace over one column of a list window. FindReplaceController holds the column,
 * both texts, matchExact and the caption state. find and replace move the grid through frmList's
 * find functions and remember the key of the found row. replaceAll counts and updates matching
 * rows of AddressList with parameterised SQL, and in the address column it works through
 * replaceAddresses one row at a time. frmFindReplace forwards edits and clicks to the controller
 * and redraws the Find button from its caption after each one.
 */
#include "listwin/frmfindreplace.h"

#include "listwin/frmlist.h"
#include "listwin/listgridrules.h"
#include "listwin/listgridview.h"

#include "common/generalprocedures.h"
#include "common/windowfunctionsobject.h"
#include "listdb/listdatabase.h"
#include "platform/db/jeterrors.h"
#include "platform/db/tabledef.h"
#include "platform/ui/forms.h"
#include "platform/ui/modalkeys.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kFind = QStringLiteral("Find");
const QString kFindNext = QStringLiteral("Find Next");
const QString kTextNotFound = QStringLiteral("Text not found");
// Shown when exact matching was on and nothing matched.
const QString kTurnOffExact =
    QStringLiteral("Search String not found\rPerhaps turn off Matching the exact String would help");

void duplicateMessage()
{
    MsgBox(QStringLiteral("The value you have chosen to insert into the\r\nEmail Address field already exists."),
           vbOKOnly | vbExclamation);
}

// Example: "ann" becomes "*ann*", the pattern that matches the text anywhere in a value.
QString contains(const QString &text)
{
    return QLatin1Char('*') + text + QLatin1Char('*');
}

// The rows named in a message, from 1 as the window numbers them; a long
// run ends with the count of the rest.
QString rowNumbers(QList<int> rows)
{
    // Example: 23 rows name the first 20 numbers after sorting and end with " and 3 more".
    constexpr int Named = 20;
    std::sort(rows.begin(), rows.end());
    QStringList numbers;
    for (int i = 0; i < std::min(int(rows.size()), Named); ++i)
        numbers << QString::number(rows.at(i) + 1);
    QString text = numbers.join(QStringLiteral(", "));
    if (rows.size() > Named)
        text += QStringLiteral(" and %1 more").arg(rows.size() - Named);
    return text;
}

} // namespace

FindReplaceController::FindReplaceController(frmList &list)
    : m_list(list)
    , m_columns(list.controller().model().fieldNames())
{
    // One selected column is taken; none means the first; several, none.
    const int start = list.grid().selStartCol();
    const int end = list.grid().selEndCol();
    if (start == -1)
        setColumn(m_columns.isEmpty() ? -1 : 0);
    else if (start == end)
        setColumn(start);
}

void FindReplaceController::setColumn(int column)
{
    m_column = column;
    // Keeps the list window's find column in step with the controller's.
    m_list.setFindColumn(column);
}

void FindReplaceController::setFindText(const QString &text)
{
    m_findText = text;
    // Setting the caption back to Find makes the next Find or Replace search from the first row.
    m_findCaption = kFind;
}

void FindReplaceController::setReplaceText(const QString &text)
{
    m_replaceText = text;
    m_findCaption = kFind;
}

bool FindReplaceController::haveColumn()
{
    if (m_column >= 0)
        return true;
    MsgBox(QStringLiteral("Please choose a column first."), vbOKOnly | vbInformation);
    return false;
}

QString FindReplaceController::pattern() const
{
    return matchExact ? m_findText : contains(m_findText);
}

qint64 FindReplaceController::currentKey() const
{
    // Used to tell whether the grid still stands on the row the last search found.
    return m_list.controller().model().rowKey(m_list.grid().currentIndex().row());
}

bool FindReplaceController::seek(bool fromStart)
{
    const bool found = fromStart ? m_list.findString(pattern()) : m_list.findNextString(pattern());
    // A failed search clears the found key but leaves the caption as it was.
    m_foundKey = found ? currentKey() : -1;
    if (found)
        m_findCaption = kFindNext;
    return found;
}

void FindReplaceController::find()
{
    if (!haveColumn())
        return;
    // The first click after either text changed searches from the start.
    if (!seek(m_findCaption == kFind))
        MsgBox(matchExact ? kTurnOffExact : kTextNotFound);
}

bool FindReplaceController::isAddressColumn() const
{
    // Testing for -1 first keeps "no column" from ever counting as the address column.
    return m_column >= 0 && m_column == m_list.controller().model().addressColumn();
}

bool FindReplaceController::writeCurrent(const QString &value)
{
    ListTableModel &model = m_list.controller().model();
    QString written = value;
    if (isAddressColumn()) {
        // A value that checkAddressEdit refuses writes nothing; otherwise its returned address is
        // written in place of the typed one.
        const std::optional<QString> address = checkAddressEdit(model.DatabaseName(), value);
        if (!address)
            return false;
        written = *address;
    }
    try {
        model.updateValue(m_list.grid().currentIndex().row(), m_column, written);
        // Marked changed only after the update succeeds.
        m_list.controller().mbDataChanged = true;
        return true;
    } catch (const VbError &e) {
        if (e.number() == JetErr::DuplicateKey)
            duplicateMessage();
        else
            MsgBox(
                QStringLiteral("Plenvox has encountered difficulty with your request, error code: %1").arg(e.number()));
        return false;
    }
}

// Exact: only a value equal to the search text becomes the replacement.
// Otherwise the first occurrence of the text inside the value is replaced;
// a value that matched only as a pattern stays as it is.
void FindReplaceController::replaceCurrent()
{
    const QString &f = m_findText;
    // An empty search text also makes the replacement the whole value.
    if (matchExact || f.isEmpty()) {
        writeCurrent(m_replaceText);
        return;
    }
    const QString value = m_list.controller().model().value(m_list.grid().currentIndex().row(), m_column).toString();
    // Example: the value "Ann Smith", the search "smith" and the replacement "Jones" write "Ann
    // Jones". When the text is not found case-insensitively, nothing is written.
    const qsizetype at = value.indexOf(f, 0, Qt::CaseInsensitive);
    if (at >= 0)
        writeCurrent(QString(value.left(at) + m_replaceText + value.mid(at + f.size())));
}

// Changes the row the search stands on (before any search, the first
// match), then moves on past it: a replacement that still holds the search
// text is not replaced again.
void FindReplaceController::replace()
{
    if (!haveColumn())
        return;
    const bool fromStart = m_findCaption == kFind;
    // If the user moved the grid off the found row, the search runs again before anything is
    // changed.
    const bool onMatch = !fromStart && m_foundKey >= 0 && currentKey() == m_foundKey;
    if (!onMatch && !seek(fromStart)) {
        MsgBox(kTextNotFound);
        return;
    }
    replaceCurrent();
    // Pending events run before the search moves past the changed row.
    QCoreApplication::processEvents();
    if (!seek(false))
        MsgBox(matchExact && fromStart ? kTurnOffExact : kTextNotFound);
}

void FindReplaceController::replaceAll()
{
    // Nothing happens when both texts are empty.
    if (!haveColumn() || (m_findText.isEmpty() && m_replaceText.isEmpty()))
        return;
    ListTableModel &model = m_list.controller().model();
    const QString field = quoteIdentifier(m_columns.at(m_column));
    // The values equal to the search text, or the empty and Null ones; the
    // search text is the statement's parameter number `p`.
    auto where = [&](int p) -> QString {
        if (m_findText.isEmpty())
            return QStringLiteral("(") + field + QStringLiteral(" = '' OR ") + field + QStringLiteral(" IS NULL)");
        return field + QStringLiteral(" = ?%1").arg(p);
    };
    // No parameter is bound when the search text is empty, because that condition has no
    // placeholder.
    const QVariantList whereParams = m_findText.isEmpty() ? QVariantList{} : QVariantList{m_findText};
    try {
        // COUNT(EAddress) counts only matched rows whose EAddress is not Null.
        const int count =
            model.database()
                .scalar(QStringLiteral("SELECT COUNT(EAddress) FROM AddressList WHERE ") + where(1), whereParams)
                .toInt();
        if (count <= 0) {
            MsgBox(QStringLiteral("Text not found."));
            return;
        }
        if (MsgBox(QStringLiteral("You are about to replace %1 value(s) with the new selected value.  Are you sure?")
                       .arg(count),
                   vbYesNo) != vbYes)
            return;
        // The address column is changed row by row so that each address can be checked against the
        // list.
        if (isAddressColumn()) {
            replaceAddresses(where(1), whereParams);
            return;
        }
        // One statement changes every row or, refused, none.
        const QString update =
            QStringLiteral("UPDATE AddressList SET ") + field + QStringLiteral(" = ?1 WHERE ") + where(2);
        // A separate try makes sure that Refresh still runs after the update fails.
        try {
            model.database().execute(update, QVariantList{m_replaceText} + whereParams);
            m_list.controller().mbDataChanged = true;
        } catch (const VbError &e) {
            if (e.number() == JetErr::DuplicateKey)
                duplicateMessage();
            else
                MsgBox(QStringLiteral("%1   ").arg(e.number()) + e.description());
        }
        // The grid is reloaded so that it shows the changed values.
        model.Refresh();
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("Plenvox has encountered difficulty with your request, error code: %1").arg(e.number()));
    }
}

// Every row found takes the same address, cleaned as a typed one: the first
// row takes it unless the list holds its mailbox already, and each other
// row would repeat it. The rows left as they were are named.
void FindReplaceController::replaceAddresses(const QString &condition, const QVariantList &params)
{
    ListTableModel &model = m_list.controller().model();
    const QString address = mailboxAddress(m_replaceText);
    // An address that cleans down to nothing is refused before any row is read.
    if (address.isEmpty()) {
        refuseBlankAddress();
        return;
    }
    const QSet<qint64> found = model.keysWhere(condition, params);
    QList<qint64> keys; // in the window's order
    // The found keys are put into the window's row order. The scan stops once every found key has
    // been seen.
    for (int row = 0; row < model.recordCount() && keys.size() < found.size(); ++row)
        if (found.contains(model.rowKey(row)))
            keys << model.rowKey(row);
    // Only the first row is changed, and only when no row already holds the mailbox. Example:
    // three rows found and a free address leave two rows to be reported.
    if (!keys.isEmpty() && !ListEngine::HoldsMailbox(model.database(), address)) {
        try {
            model.updateValue(model.rowOfKey(keys.takeFirst()), m_column, address);
            m_list.controller().mbDataChanged = true;
        } catch (const VbError &e) {
            MsgBox(QStringLiteral("%1   ").arg(e.number()) + e.description());
            return;
        }
    }
    // The row positions are read after Refresh, because the update can move rows.
    model.Refresh();
    if (keys.isEmpty())
        return;
    QList<int> left;
    for (const qint64 key : keys)
        left << model.rowOfKey(key);
    MsgBox(QStringLiteral("%1 value(s) were left as they were: \"%2\" would repeat an address your list holds.\r\n"
                          "Rows left: %3")
               .arg(left.size())
               .arg(address, rowNumbers(left)),
           vbOKOnly | vbExclamation);
}

void showFindReplaceDialog(frmList &list)
{
    // The controller lives on the stack for the whole modal run; the lambda uses it by reference.
    FindReplaceController controller(list);
    ShowModalWindow(QLatin1String(FormNames::FindReplace), QStringLiteral("Find and Replace"), [&controller] {
        frmFindReplace dialog(controller);
        dialog.exec();
        // The dialog's own result is not passed on; an empty PromptAnswer is returned.
        return PromptAnswer{};
    });
    list.setFocus();
}

frmFindReplace::frmFindReplace(FindReplaceController &controller, QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
    , m_ctl(controller)
{
    setObjectName(QLatin1String(FormNames::FindReplace));
    setWindowTitle(QStringLiteral("Find and Replace"));
    // The minimise and maximise buttons are removed.
    setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(QStringLiteral("Find and Replace"), this);
    caption->setObjectName(QStringLiteral("lblCaption"));
    QFont heading = caption->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    caption->setFont(heading);
    layout->addWidget(caption);

    auto *form = new QFormLayout;
    m_ddlColumns1 = new QComboBox(this);
    m_ddlColumns1->setObjectName(QStringLiteral("ddlColumns1"));
    m_ddlColumns1->addItems(controller.columns());
    // A column of -1 leaves the combo box with nothing selected.
    m_ddlColumns1->setCurrentIndex(controller.column());
    form->addRow(QStringLiteral("C&olumn:"), m_ddlColumns1);
    auto textBox = [this](const char *name) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMaxLength(255);
        return box;
    };
    m_find = textBox("txtFindReplace0");
    m_replace = textBox("txtFindReplace1");
    form->addRow(QStringLiteral("F&ind:"), m_find);
    form->addRow(QStringLiteral("Re&place:"), m_replace);
    layout->addLayout(form);
    m_exact = new QCheckBox(QStringLiteral("Match &Exact String"), this);
    m_exact->setObjectName(QStringLiteral("chbxMatchExactString"));
    layout->addWidget(m_exact);
    auto *note = new QLabel(QStringLiteral("*Note:  Match Exact String is considered on for\nReplace All."), this);
    note->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(note);

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // No button presses itself on Return; keyPressEvent clicks the focused button instead.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    // The caption is empty here; redraw sets it at once from the controller.
    m_cmdFind = button("cmdFindCancel0", QString());
    redraw();
    QPushButton *replace = button("cmdFindCancel1", QStringLiteral("&Replace"));
    QPushButton *replaceAll = button("cmdFindCancel2", QStringLiteral("Replace &All"));
    // They change the list: a key typed ahead or held never presses them.
    actOnlyOnKeysPressedAfresh(replace);
    actOnlyOnKeysPressedAfresh(replaceAll);
    QPushButton *close = button("cmdClose", QStringLiteral("Close"));
    layout->addLayout(buttons);

    // Changing the column does not reset the caption, so the next Find continues from the current
    // row.
    connect(m_ddlColumns1, &QComboBox::currentIndexChanged, this, [this](int index) { m_ctl.setColumn(index); });
    connect(m_find, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_ctl.setFindText(text);
        redraw();
    });
    connect(m_replace, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_ctl.setReplaceText(text);
        redraw();
    });
    // matchExact is set directly and leaves the caption as it is.
    connect(m_exact, &QCheckBox::toggled, this, [this](bool on) { m_ctl.matchExact = on; });
    connect(m_cmdFind, &QPushButton::clicked, this, [this] {
        m_ctl.find();
        redraw();
    });
    connect(replace, &QPushButton::clicked, this, [this] {
        m_ctl.replace();
        redraw();
    });
    connect(replaceAll, &QPushButton::clicked, this, [this] {
        m_ctl.replaceAll();
        redraw();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject); // Esc closes too
    m_find->setFocus();
    // The window is fixed at its natural size, but no narrower than 420 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
    WindowFunctionsObject::centerform(this);
}

void frmFindReplace::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter never reach QDialog, so they cannot accept or close the dialog. With no
    // enabled button in focus, they do nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()); button && button->isEnabled())
            button->click();
        return;
    }
    // Other keys, Esc among them, keep the dialog's usual handling.
    QDialog::keyPressEvent(event);
}

void frmFindReplace::redraw()
{
    // The ampersand makes the caption's first letter the mnemonic, so Alt+F presses the button as
    // either "Find" or "Find Next".
    m_cmdFind->setText(QLatin1Char('&') + m_ctl.findCaption());
}
