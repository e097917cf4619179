#include "import/frmactlogin.h"

#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

PromptAnswer showLogin(const QString &user, const QString &fn)
{
    QDialog window(QApplication::activeWindow());
    window.setObjectName(QLatin1String(FormNames::ActLogin));
    window.setWindowTitle(QStringLiteral("Login to ") + fn);
    if (QWidget *main = QApplication::activeWindow())
        window.setWindowIcon(main->windowIcon());
    auto *txtUser = new QLineEdit(user);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    auto *txtPass = new QLineEdit;
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setEchoMode(QLineEdit::Password);
    auto *userLabel = new QLabel(QStringLiteral("Enter your name for this database:"));
    userLabel->setBuddy(txtUser);
    auto *passLabel = new QLabel(QStringLiteral("Enter your pass&word for this database:"));
    passLabel->setBuddy(txtPass);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(userLabel);
    layout->addWidget(txtUser);
    layout->addWidget(passLabel);
    layout->addWidget(txtPass);
    layout->addWidget(buttons);
    PromptAnswer answer;
    if (window.exec() == QDialog::Accepted)
        answer.files = {txtUser->text(), txtPass->text()};
    else
        answer.button = vbCancel;
    return answer;
}

} // namespace

void ActLogin(QString &usr, QString &password, const QString &fn)
{
    const QString start = usr;
    const PromptAnswer answer = ShowModalWindow(QLatin1String(FormNames::ActLogin), QStringLiteral("Login to ") + fn,
                                                [&] { return showLogin(start, fn); });
    usr.clear();
    password.clear();
    if (answer.accepted() && answer.files.size() == 2) {
        usr = answer.files.at(0);
        password = answer.files.at(1);
    }
}
