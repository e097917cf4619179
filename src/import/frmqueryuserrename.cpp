/*
 * Builds the dialog that asks the user to confirm, correct or reject a name guessed for an email
 * address, filling it from the controller's question and current first and last names. The two
 * name boxes pass each user edit to the controller. Each of the three buttons calls one controller
 * choice and then accepts the dialog, so the outcome is read from the controller, not from the
 * dialog's result. PlaceForm sizes the dialog and centres it on its screen.
 */
#include "import/frmqueryuserrename.h"

#include "platform/ui/forms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLabel *namedLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

QLineEdit *namedBox(const QString &name, const QString &text)
{
    auto *box = new QLineEdit(text);
    box->setObjectName(name);
    return box;
}

QPushButton *namedButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    // Auto-default is off so that Enter goes to the one explicit default button and not to
    // whichever button has focus.
    button->setAutoDefault(false);
    return button;
}

} // namespace

const QString frmQueryUserReName::Caption = QStringLiteral("Confirm, Correct, or Ignore Name");

frmQueryUserReName::frmQueryUserReName(NameConfirmationController &controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setObjectName(QLatin1String(FormNames::QueryUserReName));
    setWindowTitle(Caption);
    setFont(QFont(QStringLiteral("Arial"), font().pointSize()));
    const NameQuestion &q = controller.question();

    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("Image1"));
    // Uses the theme's question icon, or the style's standard one when the theme has none.
    const QIcon icon =
        QIcon::fromTheme(QStringLiteral("dialog-question"), style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    picture->setPixmap(icon.pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);

    QLabel *reason = namedLabel(QStringLiteral("Label1"), q.reason);
    reason->setWordWrap(true);
    QLineEdit *txtFN = namedBox(QStringLiteral("txtFN"), controller.firstName());
    QLineEdit *txtLN = namedBox(QStringLiteral("txtLN"), controller.lastName());
    QLineEdit *txtStr = namedBox(QStringLiteral("txtStr"), q.source);
    // The source string is shown read-only, and both its label and its box are hidden when the
    // question has no source to show.
    txtStr->setReadOnly(true);
    QLabel *lblString = namedLabel(QStringLiteral("lblString"), QStringLiteral("Inferred from string:"));
    lblString->setVisible(q.showSource);
    txtStr->setVisible(q.showSource);
    // textEdited fires only for user edits, not for the initial text set above, so the controller
    // hears only the changes the user makes.
    connect(txtFN, &QLineEdit::textEdited, this, [this](const QString &text) { m_controller.setFirstName(text); });
    connect(txtLN, &QLineEdit::textEdited, this, [this](const QString &text) { m_controller.setLastName(text); });

    auto *fields = new QGridLayout;
    fields->addWidget(reason, 0, 0, 1, 2);
    fields->addWidget(namedLabel(QStringLiteral("Label4"), QStringLiteral("EMail Address:")), 1, 0);
    fields->addWidget(namedLabel(QStringLiteral("lblAdr"), q.address), 1, 1);
    fields->addWidget(namedLabel(QStringLiteral("Label2"), QStringLiteral("Possible First Name:")), 2, 0);
    fields->addWidget(txtFN, 2, 1);
    fields->addWidget(namedLabel(QStringLiteral("Label3"), QStringLiteral("Possible Last Name:")), 3, 0);
    fields->addWidget(txtLN, 3, 1);
    fields->addWidget(lblString, 4, 0);
    fields->addWidget(txtStr, 4, 1);
    fields->setColumnStretch(1, 1);

    QPushButton *cmdCfm = namedButton(QStringLiteral("cmdCfm"), QStringLiteral("Confirm Name as Shown"));
    QPushButton *cmdGuess = namedButton(QStringLiteral("cmdGuess"), QStringLiteral("Continue Using Best Guess"));
    QPushButton *cmdNF = namedButton(QStringLiteral("cmdNF"), QStringLiteral("Mark as Name Not Found"));
    // Enter confirms the names as they stand.
    cmdCfm->setDefault(true);
    connect(cmdCfm, &QPushButton::clicked, this, [this] { finishWith(&NameConfirmationController::confirm); });
    connect(cmdGuess, &QPushButton::clicked, this,
            [this] { finishWith(&NameConfirmationController::continueWithBestGuess); });
    connect(cmdNF, &QPushButton::clicked, this, [this] { finishWith(&NameConfirmationController::markNotFound); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCfm);
    buttons->addWidget(cmdGuess);
    buttons->addWidget(cmdNF);

    auto *content = new QVBoxLayout;
    content->addLayout(fields);
    content->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(content, 1);
    setMinimumWidth(520);
    // Focus starts in the first-name box, ready for a correction.
    txtFN->setFocus();
}

// Escape or the close box rejects without calling any choice, so the controller keeps only the
// name edits already passed to it.
void frmQueryUserReName::finishWith(void (NameConfirmationController::*choice)())
{
    (m_controller.*choice)();
    accept();
}

// adjustSize runs first so width and height are final before centring. The whole screen geometry
// is used: a 1920 by 1080 screen at 0,0 and a 520 by 200 dialog give the position 700, 440.
// Without a screen the dialog stays where it is.
void frmQueryUserReName::PlaceForm()
{
    adjustSize();
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}
