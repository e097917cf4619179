#include "common/frmpvinputbox.h"

#include "common/stringfunctions.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

frmPVInputBox::frmPVInputBox(QWidget *parent)
    : QDialog(parent)
    , lblPrompt(new QLabel(this))
    , txtValue(new QLineEdit(this))
    , cmdOK(new QPushButton(QStringLiteral("Ok"), this))
    , cmdCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QLatin1String(FormNames::PVInputBox));
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    txtValue->setObjectName(QStringLiteral("txtValue"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setFont(QFont(QStringLiteral("Arial")));
    lblPrompt->setWordWrap(true);
    cmdOK->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(txtValue);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmPVInputBox::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPVInputBox::cmdCancel_Click);
    // Closing through the window frame is a Cancel.
    connect(this, &QDialog::rejected, this, [this] { m_cancelled = true; });
    Forms::load(this);
}

void frmPVInputBox::prepare(const QString &sPrompt, const QString &sTitle, const QString &sValue, int nLength,
                            const QString &sPasswordChar)
{
    m_focusGiven = false;
    m_cancelled = true;
    setWindowTitle(sTitle.isEmpty() ? programTitle() : sTitle);
    if (!sPasswordChar.isEmpty()) {
        txtValue->setEchoMode(QLineEdit::Password);
        txtValue->setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(sPasswordChar.at(0).unicode()));
    } else {
        txtValue->setEchoMode(QLineEdit::Normal);
        txtValue->setStyleSheet({});
    }
    lblPrompt->setText(sPrompt);
    txtValue->setMaxLength(nLength > 0 ? nLength : std::numeric_limits<int>::max());
    txtValue->setText(sValue);
}

bool frmPVInputBox::PVInputBox(const QString &sPrompt, const QString &sTitle, QString &sValue, int nLength,
                               const QString &sPasswordChar)
{
    prepare(sPrompt, sTitle, sValue, nLength, sPasswordChar);
    exec();
    sValue = result();
    return !m_cancelled;
}

QString frmPVInputBox::result() const
{
    return m_cancelled ? QString() : txtValue->text();
}

void frmPVInputBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_focusGiven) {
        m_focusGiven = true;
        txtValue->setFocus();
    }
}

void frmPVInputBox::cmdOK_Click()
{
    if (trimBlanks(txtValue->text()).isEmpty()) {
        MsgBox(QStringLiteral("Please enter your text or press cancel."), vbExclamation + vbOKOnly, {}, this);
        return;
    }
    m_cancelled = false;
    done(QDialog::Accepted);
}

void frmPVInputBox::cmdCancel_Click()
{
    m_cancelled = true;
    done(QDialog::Rejected);
}

bool ShowInputBox(const QString &prompt, const QString &title, QString &value, int maxLength,
                  const QString &passwordChar)
{
    const QString start = value;
    // An input box: unattended runs answer its start text, tests answer by text.
    PromptRequest request;
    request.kind = PromptKind::Input;
    request.title = title.isEmpty() ? programTitle() : title;
    request.text = prompt;
    request.defaultText = start;
    request.showWindow = [&] {
        frmPVInputBox box;
        QString typed = start;
        PromptAnswer a;
        a.button = box.PVInputBox(prompt, title, typed, maxLength, passwordChar) ? vbOK : vbCancel;
        a.text = typed;
        return a;
    };
    const PromptAnswer answer = ask(request);
    value = answer.accepted() ? answer.text : QString();
    return answer.accepted();
}
