/*
 * Builds a preview dialog that mirrors a MessagePreviewController. It has read-only To and Subject
 * boxes, a plain-text tab, an HTML tab, a count label and Previous, Next and OK buttons. Which
 * tabs are enabled and which one is shown first are read from the controller once, at
 * construction. Previous and Next let the controller move first, then PreviewCurrentAddress copies
 * its current fields into the controls; the constructor shows the first address the same way as
 * its last step. A failure, whether the controller's own or a VbError thrown while showing,
 * rejects the dialog.
 */
#include "messages/frmmessagepreview.h"

#include "editor/dhtmledit.h"
#include "messages/messagepreview.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

frmMessagePreview::frmMessagePreview(MessagePreviewController &controller, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_c(controller)
{
    setObjectName(QLatin1String(FormNames::MessagePreview));
    // The window title is taken from the controller.
    setWindowTitle(m_c.caption);
    txtTo = new QLineEdit;
    txtTo->setObjectName(QStringLiteral("txtTo"));
    txtTo->setReadOnly(true);
    txtSubject = new QLineEdit;
    txtSubject->setObjectName(QStringLiteral("txtSubject"));
    txtSubject->setReadOnly(true);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("To:"), txtTo);
    fields->addRow(QStringLiteral("Subject:"), txtSubject);

    rtfPlain = new QPlainTextEdit;
    rtfPlain->setObjectName(QStringLiteral("rtfPlain"));
    rtfPlain->setReadOnly(true);
    HTMLView = new DHTMLEdit;
    HTMLView->setObjectName(QStringLiteral("HTMLView"));
    HTMLView->setShowDetails(false);
    HTMLView->setShowBorders(false);
    tabView = new QTabWidget;
    tabView->setObjectName(QStringLiteral("tabView"));
    tabView->addTab(rtfPlain, QStringLiteral("Plain Text"));
    tabView->addTab(HTMLView, QStringLiteral("HTML"));
    // The controller's PlainTab and HtmlTab serve as tab indexes, so they must match the order of
    // the two addTab calls above.
    tabView->setTabEnabled(MessagePreviewController::PlainTab, m_c.plainTabEnabled);
    tabView->setTabEnabled(MessagePreviewController::HtmlTab, m_c.htmlTabEnabled);
    tabView->setCurrentIndex(m_c.shownTab);

    lblCount = new QLabel;
    lblCount->setObjectName(QStringLiteral("lblCount"));
    cmdPrevious = new QPushButton(QStringLiteral("Previous"));
    cmdPrevious->setObjectName(QStringLiteral("cmdPrevious"));
    cmdNext = new QPushButton(QStringLiteral("Next"));
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    // The controller moves first, so the fields shown are always those of the address it now
    // points at.
    connect(cmdPrevious, &QPushButton::clicked, this, [this] {
        m_c.cmdPrevious_Click();
        PreviewCurrentAddress();
    });
    connect(cmdNext, &QPushButton::clicked, this, [this] {
        m_c.cmdNext_Click();
        PreviewCurrentAddress();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // After each HTML document finishes loading, including after every Previous or Next, focus
    // returns to Next.
    connect(HTMLView, &DHTMLEdit::DocumentComplete, this, [this] { cmdNext->setFocus(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblCount);
    buttons->addStretch();
    buttons->addWidget(cmdPrevious);
    buttons->addWidget(cmdNext);
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(tabView, 1);
    layout->addLayout(buttons);
    // 6945 by 3645 twips.
    setMinimumSize(463, 243);
    // The dialog starts at 640 by 480, above the minimum set just before.
    resize(640, 480);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelp(QStringLiteral("101"), this); });
    // The first address is shown only after every control exists, because the method writes to all
    // of them.
    PreviewCurrentAddress();
}

// Shows the controller's address; one that cannot be shown (the HTML view
// failing to take it, or the controller's own failure) closes the preview
// rather than leave another address's texts on show.
void frmMessagePreview::PreviewCurrentAddress()
{
    try {
        // Fields are copied only while the controller has not failed, so a failed state never
        // overwrites the controls.
        if (!m_c.failed()) {
            txtTo->setText(m_c.txtTo);
            txtSubject->setText(m_c.txtSubject);
            rtfPlain->setPlainText(m_c.rtfPlain);
            HTMLView->setDocumentHTML(m_c.htmlDocument);
            lblCount->setText(m_c.lblCount);
            cmdPrevious->setEnabled(m_c.cmdPreviousEnabled);
            cmdNext->setEnabled(m_c.cmdNextEnabled);
        }
    } catch (const VbError &error) {
        // The controller records the error, and the failed() check below then ends the dialog.
        m_c.addressNotShown(error);
    }
    // The check runs after the try, so it catches both an earlier failure and one raised while
    // showing this address.
    if (m_c.failed())
        reject();
}
