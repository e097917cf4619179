#include "mailings/frmsenderrornoaddr.h"

#include "common/stores/deliveryoptionsstore.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("All List Addresses Marked as Sent");

const QString Explanation =
    QStringLiteral("This occurs if you have previously sent this mailing and the mailing list 'Sent' field is "
                   "currently marked with the current 'Sent' flag.\r\n\r\n"
                   "If this is a new mailing then it is possible that you have asked it to check for a 'Sent' flag "
                   "that is the same as a flag you have used in a previous mailing.\r\n\r\n"
                   "You can change the current 'Sent' flag marker in the box provided below.");

QLabel *namedLabel(const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

std::optional<QString> ProfileSentFlags::readSentFlag(const QString &profileName)
{
    return DeliveryOptionsStore().sentFlag(profileName);
}

bool ProfileSentFlags::writeSentFlags(const QString &profileName, const QString &flag)
{
    return DeliveryOptionsStore().setSentFlags(profileName, flag);
}

frmSendErrorNoAddr::frmSendErrorNoAddr(QString profileName, SentFlagStore &store, QWidget *parent)
    : QDialog(parent)
    , m_profileName(std::move(profileName))
    , m_store(store)
{
    setObjectName(QLatin1String(FormNames::SendErrorNoAddr));
    setWindowTitle(Title);

    m_txtSentFlag = new QLineEdit;
    m_txtSentFlag->setObjectName(QStringLiteral("txtSentFlag"));
    auto *cmdChange = new QPushButton(QStringLiteral("Update"));
    cmdChange->setObjectName(QStringLiteral("cmdChange"));
    auto *cmdOK = new QPushButton(QStringLiteral("Ok"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    connect(cmdChange, &QPushButton::clicked, this, &frmSendErrorNoAddr::cmdChange_Click);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(namedLabel(QStringLiteral("lblCaption"),
                                 QStringLiteral("All valid addresses in this list are already marked as sent")));
    layout->addWidget(namedLabel(QStringLiteral("Label1"), Explanation));
    auto *row = new QHBoxLayout;
    row->addWidget(m_txtSentFlag, 1);
    row->addWidget(cmdChange);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);

    try {
        setSentFlagText(m_store.readSentFlag(m_profileName).value_or(QString()));
    } catch (const VbError &error) {
        MsgBox(QString::number(error.number()) + QStringLiteral(". ") + error.description(), vbOKOnly | vbCritical,
               Title, this);
    }
}

QString frmSendErrorNoAddr::sentFlagText() const
{
    return m_txtSentFlag->text();
}

void frmSendErrorNoAddr::setSentFlagText(const QString &text)
{
    m_txtSentFlag->setText(text);
}

void frmSendErrorNoAddr::cmdChange_Click()
{
    const QString newFlag = sentFlagText();
    try {
        const QString oldFlag = m_store.readSentFlag(m_profileName).value_or(QString());
        // Only a row that was written is reported as changed.
        if (!m_store.writeSentFlags(m_profileName, newFlag)) {
            MsgBox(QStringLiteral("The 'Sent' text was not changed: the Delivery Options \"") + m_profileName +
                       QStringLiteral("\" could not be found."),
                   vbOKOnly | vbExclamation, Title, this);
            return;
        }
        MsgBox(QStringLiteral("Changed 'Sent' text from") + QString(32, QLatin1Char(' ')) + QStringLiteral("\n\t") +
                   oldFlag + QStringLiteral("\n  to\n\t") + newFlag + QStringLiteral("."),
               vbOKOnly, {}, this);
    } catch (const VbError &error) {
        MsgBox(QStringLiteral("The 'Sent' text was not changed: ") + error.description(), vbOKOnly | vbCritical, Title,
               this);
    }
}

void showAllAddressesSentDialog(const QString &profileName, SentFlagStore &store, QWidget *parent)
{
    ShowModalWindow(QLatin1String(FormNames::SendErrorNoAddr), Title, [&] {
        frmSendErrorNoAddr dialog(profileName, store, parent);
        dialog.exec();
        return PromptAnswer{};
    });
}
