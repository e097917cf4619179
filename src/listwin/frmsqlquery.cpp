/*
 * Builds the criteria builder dialog and the SQL view dialog, and the two functions that run them
 * modally through ShowModalWindow. frmSQLQuery is a view over a CriteriaBuilder it borrows by
 * reference. Each user edit to a row's field, operator, value or join is written to the builder
 * first. refresh() then copies the builder's whole state back into the widgets, so the builder
 * decides what every control shows and whether it is enabled. The builder is initialised on the
 * first show, not in the constructor. View SQL passes the builder's criteria to AdvancedSQL and
 * hands back whatever text that returns.
 */
#include "listwin/frmsqlquery.h"

#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// With auto-default off, a button never becomes the dialog's default when it takes focus, so Enter
// typed in a value box does not press whichever button last had focus.
QPushButton *pushButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Bracket label, 1.6 times the widget's font size. An empty text still fills its grid cell, which
// keeps the field and value columns aligned across rows.
QLabel *bracket(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont big = l->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    l->setFont(big);
    return l;
}

} // namespace

frmSQLQuery::frmSQLQuery(CriteriaBuilder &builder, QWidget *parent)
    : QDialog(parent)
    , m_builder(builder)
{
    setObjectName(QLatin1String(FormNames::SQLQuery));
    setWindowTitle(QStringLiteral("Selection Criteria Builder"));
    auto *layout = new QVBoxLayout(this);
    auto *action = new QLabel(QStringLiteral("Include recipients who satisfy the following criteria:"), this);
    action->setObjectName(QStringLiteral("frmAction"));
    layout->addWidget(action);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Data Field"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Logical Condition"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Data Value"), this), 0, 3);
    for (int row = 0; row < CriteriaBuilder::Rows; ++row) {
        const int line = 1 + row * 2;
        grid->addWidget(bracket(row % 2 == 0 ? QStringLiteral("(") : QString(), this), line, 0);
        m_fields[row] = new QComboBox(this);
        m_fields[row]->setObjectName(QStringLiteral("lstField1_%1").arg(row));
        m_operators[row] = new QComboBox(this);
        m_operators[row]->setObjectName(QStringLiteral("lstLogic1_%1").arg(row));
        m_operators[row]->addItems(CriteriaBuilder::operators(row));
        m_values[row] = new QLineEdit(this);
        m_values[row]->setObjectName(QStringLiteral("txtValue1_%1").arg(row));
        grid->addWidget(m_fields[row], line, 1);
        grid->addWidget(m_operators[row], line, 2);
        grid->addWidget(m_values[row], line, 3);
        grid->addWidget(bracket(row % 2 == 1 ? QStringLiteral(")") : QString(), this), line, 4);
        // refresh() calls setCurrentIndex, clear and addItems, which emit currentIndexChanged.
        // Without the m_refreshing guard those signals would be written back into the builder and
        // would start refresh() again from inside itself.
        connect(m_fields[row], &QComboBox::currentIndexChanged, this, [this, row](int index) {
            if (!m_refreshing) {
                m_builder.setField(row, index);
                refresh();
            }
        });
        connect(m_operators[row], &QComboBox::currentIndexChanged, this, [this, row](int index) {
            if (!m_refreshing) {
                m_builder.setOperator(row, index);
                refresh();
            }
        });
        // textEdited fires only on the user's typing, never on setText, so this handler needs no
        // guard: refresh() setting the text does not come back here.
        connect(m_values[row], &QLineEdit::textEdited, this, [this, row](const QString &text) {
            m_builder.setValue(row, text);
            refresh();
        });
        // There is one join per gap between two rows, under rows 0 to Joins-1. Row r's join links
        // it to row r+1.
        if (row < CriteriaBuilder::Joins) {
            m_joins[row] = new QComboBox(this);
            m_joins[row]->setObjectName(QStringLiteral("lstLogicalJoin_%1").arg(row));
            m_joins[row]->addItems(CriteriaBuilder::joinItems());
            m_joins[row]->setMaximumWidth(80);
            grid->addWidget(m_joins[row], line + 1, 2);
            // activated fires only when the user picks an item, not on setCurrentIndex, so
            // refresh() cannot trigger this handler.
            connect(m_joins[row], &QComboBox::activated, this, [this, row](int index) {
                m_builder.setJoin(row, index);
                refresh();
            });
        }
    }
    // Only the Data Value column stretches when the dialog is widened.
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    m_note = new QLabel(QStringLiteral("Note: using previously saved Selection Criteria.  (See View SQL for details.)  "
                                       "This Criteria can be modified above."),
                        this);
    m_note->setObjectName(QStringLiteral("lblSelectionUsedCaption"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);

    auto *buttons = new QHBoxLayout;
    QPushButton *help = pushButton(QStringLiteral("&Help"), "cmdHelp", this);
    QPushButton *quickHelp = pushButton(QStringLiteral("&Quick Help.."), "cmdQuickHelp", this);
    QPushButton *advanced = pushButton(QStringLiteral("&View SQL..."), "cmdAdvanced", this);
    QPushButton *ok = pushButton(QStringLiteral("O&k"), "cmdOk", this);
    QPushButton *cancel = pushButton(QStringLiteral("&Cancel"), "cmdCancel", this);
    for (QPushButton *b : {help, quickHelp, advanced})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Help and Quick Help open the same help topic.
    for (QPushButton *b : {help, quickHelp})
        connect(b, &QPushButton::clicked, this, [] { ShowHelp(QStringLiteral("66")); });
    connect(advanced, &QPushButton::clicked, this, [this] { viewSql(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel goes through the overridden reject(), so the builder's cancel() runs. Ok uses
    // QDialog::accept unchanged and leaves the builder as edited.
    connect(cancel, &QPushButton::clicked, this, &frmSQLQuery::reject);
    // Set once, from the builder's state when the dialog is built. refresh() does not change it.
    m_note->setVisible(m_builder.noteShown());
}

void frmSQLQuery::reject()
{
    m_builder.cancel();
    QDialog::reject();
}

// showEvent runs on every show. The initialised() check makes initialise(), the first refresh and
// the focus move happen only the first time.
void frmSQLQuery::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_builder.initialised()) {
        m_builder.initialise();
        refresh();
        m_fields[0]->setFocus();
    }
}

// Rewrites every row from the builder with m_refreshing set, so the combo signals this pass raises
// change nothing. A field list is rebuilt only when its item count differs from the builder's. The
// value text is replaced only when it differs, because setText would move the caret of a box the
// user is typing in. A row's three controls follow rowEnabled(). The field box is also turned off
// while fieldsLocked() holds.
void frmSQLQuery::refresh()
{
    m_refreshing = true;
    for (int row = 0; row < CriteriaBuilder::Rows; ++row) {
        if (m_fields[row]->count() != m_builder.fields().size()) {
            m_fields[row]->clear();
            m_fields[row]->addItems(m_builder.fields());
        }
        m_fields[row]->setCurrentIndex(m_builder.field(row));
        m_operators[row]->setCurrentIndex(m_builder.op(row));
        if (m_values[row]->text() != m_builder.value(row))
            m_values[row]->setText(m_builder.value(row));
        const bool on = m_builder.rowEnabled(row);
        for (QWidget *control : {static_cast<QWidget *>(m_fields[row]), static_cast<QWidget *>(m_operators[row]),
                                 static_cast<QWidget *>(m_values[row])})
            control->setEnabled(on);
        m_fields[row]->setEnabled(on && !m_builder.fieldsLocked());
        if (row < CriteriaBuilder::Joins) {
            m_joins[row]->setCurrentIndex(m_builder.join(row));
            m_joins[row]->setEnabled(m_builder.joinEnabled(row));
        }
    }
    m_refreshing = false;
}

// The check given to AdvancedSQL lets the builder refuse a typed query. AdvancedSQL returns the
// original criteria on cancel or refusal, and takeSqlViewText receives that text as well.
void frmSQLQuery::viewSql()
{
    const QString text = AdvancedSQL(
        m_builder.criteria(), [this](const QString &typed) { return m_builder.acceptsTypedCriteria(typed); }, this);
    m_builder.takeSqlViewText(text);
    refresh();
}

frmAdvancedSQLQuery::frmAdvancedSQLQuery(const QString &tsql, std::function<bool(const QString &)> accepts,
                                         QWidget *parent)
    : QDialog(parent)
    , m_query(tsql)
{
    setObjectName(QLatin1String(FormNames::AdvancedSQLQuery));
    setWindowTitle(QStringLiteral("View/Edit SQL"));
    if (parent)
        move(parent->pos() + QPoint(165 / 15, 330 / 15));
    auto *layout = new QVBoxLayout(this);
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("rtxtAdvancedSQL"));
    m_text->setAcceptRichText(false);
    m_text->setPlainText(tsql);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // sqlMarks yields (start, length) spans. Each span is selected with its own cursor and made
    // bold by merging formats, which keeps the rest of each character's format.
    for (const auto &[start, length] : sqlMarks(tsql)) {
        QTextCursor cursor(m_text->document());
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(bold);
    }
    // The caret starts at position 1, or at 0 when the text is empty, so setPosition never goes
    // past the end.
    QTextCursor caret(m_text->document());
    caret.setPosition(std::min<int>(1, int(tsql.size())));
    m_text->setTextCursor(caret);
    // The text stays read-only until Edit is pressed.
    m_text->setReadOnly(true);
    layout->addWidget(m_text, 1);
    for (const char *line : {"To edit or create your SQL query:", "1) Press 'Edit'; 'Ok' becomes 'Accept'.",
                             "2) Press 'Accept' to apply the modified query to your import operation.",
                             "3) Press 'Cancel' to return to the Selection Criteria Builder."})
        layout->addWidget(new QLabel(QLatin1String(line), this));
    auto *buttons = new QHBoxLayout;
    QPushButton *edit = pushButton(QStringLiteral("&Edit"), "btnEdit", this);
    QPushButton *ok = pushButton(QStringLiteral("O&k"), "Command1", this);
    QPushButton *cancel = pushButton(QStringLiteral("&Cancel"), "Command2", this);
    QPushButton *help = pushButton(QStringLiteral("&Help"), "Command3", this);
    for (QPushButton *b : {edit, ok, cancel, help})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(edit, &QPushButton::clicked, this, [this, ok] {
        ok->setText(QStringLiteral("Accept"));
        m_text->setReadOnly(false);
        // Clearing the current format means text typed at a bold keyword is not bold itself.
        m_text->setCurrentCharFormat(QTextCharFormat()); // typed text is not marked
        m_text->setFocus();
    });
    // An unchanged text is accepted without calling accepts. A changed one must pass accepts when
    // one is given; an empty std::function skips the check. On a refusal the dialog stays open.
    connect(ok, &QPushButton::clicked, this, [this, accepts] {
        const QString typed = m_text->toPlainText();
        if (typed != m_query && accepts && !accepts(typed))
            return; // the refusal was told; the view stays for another try
        m_query = typed;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelp(QStringLiteral("131")); });
    resize(520, 300);
}

// The window is built with the original text, so window.result() is tsql unless Ok or Accept took
// the box's text. When the window runs, the answer's text is its result and is returned as it is.
// An empty answer gives tsql. A scripted answer that differs from the result is checked with
// accepts. For example, with tsql "A" and a scripted "B" that accepts refuses, the return is "A".
QString AdvancedSQL(const QString &tsql, const std::function<bool(const QString &)> &accepts, QWidget *parent)
{
    frmAdvancedSQLQuery window(tsql, accepts, parent);
    const PromptAnswer answer = ShowModalWindow(QLatin1String(FormNames::AdvancedSQLQuery), window.windowTitle(), [&window] {
        window.exec();
        return PromptAnswer{vbOK, window.result()};
    });
    // Unattended, or a test answering for the window: its text is what came
    // back, and a typed text still has to pass the check.
    if (answer.text == window.result() || answer.text.isEmpty())
        return answer.text.isEmpty() ? tsql : answer.text;
    return accepts && !accepts(answer.text) ? tsql : answer.text;
}

// When the builder cannot be opened, the initial SQL comes back unchanged and no dialog is shown.
// Otherwise the answer from ShowModalWindow is ignored and the result is whatever
// builder.criteria() holds after the dialog closes. After Cancel, that is the state the builder's
// cancel() left.
QString ShowSQLDialog(const QString &tblName, bool wiz, const QString &fName, const QString &strInitSQL,
                      const QStringList &wizardFields)
{
    CriteriaBuilder builder;
    if (!builder.open(tblName, wiz, fName, strInitSQL, wizardFields))
        return strInitSQL;
    // The parent is the window that is modal at that moment, so the dialog sits above it.
    frmSQLQuery window(builder, QApplication::activeModalWidget());
    ShowModalWindow(QLatin1String(FormNames::SQLQuery), window.windowTitle(), [&window] {
        window.exec();
        return PromptAnswer{};
    });
    return builder.criteria();
}
