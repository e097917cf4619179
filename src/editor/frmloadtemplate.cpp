#include "editor/frmloadtemplate.h"

#include "platform/apppath.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmLoadTemplate::frmLoadTemplate(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QLatin1String(FormNames::LoadTemplate));
    setWindowTitle(QStringLiteral("Load A Template or HTML Document"));
    ddOpen = new QComboBox;
    ddOpen->setObjectName(QStringLiteral("ddOpen"));
    ddOpen->addItems({"Load a Template", "Load an HTML File!"});
    lstFiles = new QListWidget;
    lstFiles->setObjectName(QStringLiteral("lstFiles"));
    txtPath = new QLineEdit;
    txtPath->setObjectName(QStringLiteral("txtPath"));
    cmdOpen = new QPushButton(QStringLiteral("..."));
    cmdOpen->setObjectName(QStringLiteral("cmdOpen"));
    auto *ok = new QPushButton(QStringLiteral("Ok"));
    ok->setObjectName(QStringLiteral("cmdOkCancel_0"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdOkCancel_1"));

    // The path box and its button take the list's place at its top edge.
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(txtPath);
    pathRow->addWidget(cmdOpen);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ddOpen);
    layout->addLayout(pathRow);
    layout->addWidget(lstFiles, 1);
    layout->addLayout(buttons);

    connect(ddOpen, &QComboBox::currentIndexChanged, this, &frmLoadTemplate::ddOpen_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frmLoadTemplate::cmdOpen_Click);
    connect(lstFiles, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        lstFiles->setCurrentItem(item);
        cmdOk_Click();
    });
    connect(ok, &QPushButton::clicked, this, &frmLoadTemplate::cmdOk_Click);
    connect(cancel, &QPushButton::clicked, this, &frmLoadTemplate::reject);
}

QString frmLoadTemplate::templateDir()
{
    return appFile(QLatin1String(AppNames::Templates)) + QLatin1Char('/');
}

QString frmLoadTemplate::LoadFile(QWidget *parent)
{
    frmLoadTemplate dialog(parent);
    dialog.prepare();
    const PromptAnswer answer = ShowModalWindow(dialog.objectName(), dialog.windowTitle(), [&dialog] {
        PromptAnswer a;
        a.button = dialog.exec() == QDialog::Accepted ? vbOK : vbCancel;
        a.text = dialog.result();
        return a;
    });
    // A test answering for the window names the file it chose.
    return answer.accepted() ? answer.text : QString();
}

void frmLoadTemplate::prepare()
{
    msTemplateDir = templateDir();
    QDir().mkpath(msTemplateDir);
    if (ddOpen->currentIndex() == 0)
        ddOpen_Click();
    else
        ddOpen->setCurrentIndex(0);
}

QString frmLoadTemplate::result() const
{
    if (mbCancelled)
        return {};
    if (ddOpen->currentIndex() == 0) {
        const QListWidgetItem *item = lstFiles->currentItem();
        return msTemplateDir + (item ? item->text() : QString()) + QStringLiteral(".tpl");
    }
    return txtPath->text();
}

void frmLoadTemplate::ddOpen_Click()
{
    const bool templates = ddOpen->currentIndex() == 0;
    lstFiles->setVisible(templates);
    txtPath->setVisible(!templates);
    cmdOpen->setVisible(!templates);
    if (templates)
        FillTemplateList();
}

void frmLoadTemplate::FillTemplateList()
{
    lstFiles->clear();
    const QStringList files = QDir(msTemplateDir).entryList({QStringLiteral("*.tpl")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        lstFiles->addItem(file.left(file.lastIndexOf(QLatin1String(".tpl"))));
}

void frmLoadTemplate::cmdOpen_Click()
{
    txtPath->setText(
        OpenFileDialog(QString(), QStringLiteral("HTML Files|*.html;*.htm|All Files|*.*"), AppPath(), this));
}

void frmLoadTemplate::cmdOk_Click()
{
    mbCancelled = false;
    accept();
}

void frmLoadTemplate::reject()
{
    mbCancelled = true;
    QDialog::reject();
}
