#include "mailings/frmsendmail.h"

#include "mailings/sendwindowimages.h"

#include "common/windowfunctionsobject.h"
#include "platform/ui/forms.h"
#include "platform/ui/modalkeys.h"
#include "platform/terminationsignal.h"
#include "platform/ui/prompt.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *addNamedRow(QFormLayout *form, const QString &caption, const QString &name, const QString &text = {})
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText); // a name is shown as typed, even one that looks like a tag
    label->setObjectName(name);
    form->addRow(caption, label);
    return label;
}

} // namespace

frmSendMail::frmSendMail(SendWindowSetup setup, QWidget *parent)
    : QDialog(parent)
    , m_controller(std::move(setup))
{
    setObjectName(QLatin1String(FormNames::SendMail));
    setWindowTitle(m_controller.setup().unattended ? QStringLiteral("Plenvox Mailer") : QStringLiteral("Send Mailing"));
    buildControls();
    // A mailing changes the window's state several times per message: the
    // view is redrawn from it a few times a second, not at every change.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(RefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &frmSendMail::refresh);
    connect(&m_controller, &SendWindowController::changed, this, [this] {
        if (!m_refreshTimer.isActive())
            m_refreshTimer.start();
    });
    connect(&m_controller, &SendWindowController::closeAgain, this, &QWidget::close);
    m_controller.load();
    refresh();
    if (m_controller.setup().unattended) {
        // Started by the scheduler while the user types elsewhere: shown,
        // never taking the keyboard from the window the user works in.
        setAttribute(Qt::WA_ShowWithoutActivating);
        raise();
    } else {
        // The main program's copy: modal, owned by the main window (the
        // parent), centred, with its help topic.
        setModal(true);
        WindowFunctionsObject::centerform(this);
    }
}

void frmSendMail::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && !m_controller.setup().unattended) {
        ShowHelp(QStringLiteral("133"), this);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()); button && button->isEnabled())
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

frmSendMail::~frmSendMail() = default;

void frmSendMail::buildControls()
{
    const SendWindowSetup &setup = m_controller.setup();
    auto *names = new QFormLayout;
    addNamedRow(names, QStringLiteral("Delivery Options:"), QStringLiteral("lblMailOptions"), setup.MailOptionsName);
    addNamedRow(names, QStringLiteral("Plenvox Group:"), QStringLiteral("lblPlenvox"), setup.Plenvox);
    addNamedRow(names, QStringLiteral("Mailing List:"), QStringLiteral("lblList"), setup.AddrListName);
    addNamedRow(names, QStringLiteral("Message:"), QStringLiteral("lblMsg"), setup.MsgName);

    auto *progress = new QFormLayout;
    // "Sent" is the statistics' count of every address tried; the server
    // accepted those counted here.
    m_lblMsgCount = addNamedRow(progress, QStringLiteral("Passed:"), QStringLiteral("lblMsgCount"));
    m_lblFailedCount = addNamedRow(progress, QStringLiteral("Failed:"), QStringLiteral("lblFailedCount"));
    m_lblConnectionStatus = addNamedRow(progress, QStringLiteral("Connection:"), QStringLiteral("lblConnectionStatus"));
    m_lblMailingStatus = addNamedRow(progress, QStringLiteral("Mailing Status:"), QStringLiteral("lblMailingStatus"));

    m_image1 = new QLabel;
    m_image1->setObjectName(QStringLiteral("Image1"));
    auto *buttons = new QHBoxLayout;
    const QString captions[3] = {QStringLiteral("&Send"), QStringLiteral("&Pause"), QStringLiteral("S&top")};
    for (int index = 0; index < 3; ++index) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("cmdSend_") + QString::number(index));
        button->setText(captions[index]);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(32, 32));
        connect(button, &QToolButton::clicked, this, [this, index] {
            m_lstMailing->setFocus();
            m_controller.cmdSend(index);
        });
        buttons->addWidget(button);
        m_cmdSend[size_t(index)] = button;
    }
    // Send sends the whole mailing: a key held or typed ahead as the window
    // opens (on Send) never presses it.
    actOnlyOnKeysPressedAfresh(m_cmdSend[0]);
    buttons->addStretch();
    buttons->addWidget(m_image1);

    m_lstMailing = new QListView;
    m_lstMailing->setObjectName(QStringLiteral("lstMailing"));
    m_lstMailing->setModel(m_controller.lstMailing());
    m_lstMailing->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstMailing->setUniformItemSizes(true);

    m_cmdClose = new QPushButton(QStringLiteral("&Close"));
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setAutoDefault(false); // Enter presses the focused button, not Close
    connect(m_cmdClose, &QPushButton::clicked, this, &frmSendMail::CloseSendWindow);

    auto *top = new QHBoxLayout;
    top->addLayout(names);
    top->addLayout(progress);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(m_lstMailing, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_cmdClose);
    layout->addLayout(bottom);
    resize(560, 420);
    m_cmdSend[0]->setFocus(); // the window opens on Send
}

void frmSendMail::refresh()
{
    for (int index = 0; index < 3; ++index)
        m_cmdSend[size_t(index)]->setIcon(sendWindowImage(m_controller.buttonPicture(index)));
    m_image1->setPixmap(sendWindowImage(m_controller.image1()).pixmap(32, 32));
    m_cmdClose->setEnabled(m_controller.closeEnabled());
    m_lblMsgCount->setText(m_controller.msgCount());
    m_lblFailedCount->setText(m_controller.failedCount());
    m_lblConnectionStatus->setText(m_controller.connectionStatus());
    m_lblMailingStatus->setText(m_controller.mailingStatus());
    // New result lines are shown, and scrolled to, here.
    const int shown = m_controller.lstMailing()->rowCount();
    m_controller.lstMailing()->publish();
    if (m_controller.lstMailing()->rowCount() != shown)
        m_lstMailing->scrollToBottom();
}

void frmSendMail::CloseSendWindow()
{
    // close() hides the window itself: a window hidden first no longer counts
    // as the last one closing, and the unattended sender would live on.
    close();
}

void frmSendMail::closeEvent(QCloseEvent *event)
{
    if (m_controller.requestClose()) {
        // The unattended sender's window is all its program shows: the end
        // names it (the main program's is named as it opened it).
        if (terminationRequested() && m_controller.setup().unattended)
            nameWindowClosedForTheEnd(QLatin1String(FormNames::SendMail), windowTitle());
        event->accept();
        done(QDialog::Accepted);
    } else {
        event->ignore();
    }
}

void frmSendMail::reject()
{
    // Escape closes the window through the same checks as its frame.
    close();
}
