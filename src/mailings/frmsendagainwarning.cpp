#include "mailings/frmsendagainwarning.h"

#include "mailings/consolecontroller.h"
#include "mailings/deliveryoptionscommands.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("Resend mailing?");

QLineEdit *shownText(const char *name, const QString &text, QWidget *parent)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    return box;
}

void tellConsole(bool cancel)
{
    if (ConsoleController *console = ConsoleController::instance())
        console->SetCancelSendFlagForPVCentral(cancel);
}

} // namespace

frmSendAgainWarning::frmSendAgainWarning(Details details, DeliveryOptionsWizard &wizard, QWidget *parent)
    : QDialog(parent)
    , m_details(std::move(details))
    , m_wizard(wizard)
{
    setObjectName(QLatin1String(FormNames::SendAgainWarning));
    setWindowTitle(Caption);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setPixmap(QIcon::fromTheme(QStringLiteral("dialog-warning")).pixmap(48, 48));
    top->addWidget(picture);
    auto *heading = new QLabel(QStringLiteral("This mailing has already been sent"), this);
    heading->setObjectName(QStringLiteral("lblCaption"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    top->addWidget(heading, 1);
    layout->addLayout(top);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Plenvox Group:"), shownText("txtPlenvox", m_details.plenvox, this));
    form->addRow(QStringLiteral("Message:"), shownText("txtMessage", m_details.message, this));
    form->addRow(QStringLiteral("Mailing List:"), shownText("txtList", m_details.list, this));
    form->addRow(QStringLiteral("Date Sent:"), shownText("txtDate", m_details.dateSent, this));
    form->addRow(QStringLiteral("Total Sent:"), shownText("txtTotal", m_details.totalSent, this));
    layout->addLayout(form);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    auto *text = new QLabel(explanation(), this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    layout->addWidget(text);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("&Send Again"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setDefault(true);
    auto *options = new QPushButton(QStringLiteral("&Delivery Options"), this);
    options->setObjectName(QStringLiteral("cmdShowDO"));
    buttons->addWidget(options);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &frmSendAgainWarning::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmSendAgainWarning::cmdCancel_Click);
    connect(options, &QPushButton::clicked, this, &frmSendAgainWarning::cmdShowDO_Click);
    resize(460, sizeHint().height());
    // The boxes only show the mailing: the window opens on its default button.
    cancel->setFocus();
}

QString frmSendAgainWarning::explanation()
{
    return QStringLiteral("If you send this mailing again the message will be either delivered to all of the "
                          "addresses again or sent only to those addresses which are not marked with the current "
                          "'Sent' flag.\r\nTo change or verify that go to step 5 of the delivery options wizard and "
                          "modify the information there.");
}

void frmSendAgainWarning::cmdOK_Click()
{
    tellConsole(false);
    accept();
}

void frmSendAgainWarning::cmdCancel_Click()
{
    tellConsole(true);
    reject();
}

void frmSendAgainWarning::cmdShowDO_Click()
{
    m_wizard.editSet(m_details.deliveryOptions, 5);
}

void SetupAndShowSendAgainWarning(DeliveryOptionsWizard &wizard, bool bShowModal, const QString &strPlenvox,
                                  const QString &strMessageName, const QString &strListName,
                                  const QString &strDeliveryOptions, const QString &strDateSent,
                                  const QString &strTotalSent)
{
    const frmSendAgainWarning::Details details{strPlenvox,         strMessageName, strListName,
                                               strDeliveryOptions, strDateSent,    strTotalSent};
    if (!bShowModal) {
        auto *dialog = new frmSendAgainWarning(details, wizard);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        return;
    }
    const PromptAnswer answer = ShowModalWindow(QLatin1String(FormNames::SendAgainWarning), Caption, [&] {
        frmSendAgainWarning dialog(details, wizard);
        PromptAnswer shown;
        shown.button = dialog.exec() == QDialog::Accepted ? vbOK : vbCancel;
        return shown;
    });
    // An answer given for the window (a script) reaches the console the same way.
    tellConsole(answer.button != vbOK);
}
