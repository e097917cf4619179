#include "editor/frmselectimage.h"

#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QPushButton *namedButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    return button;
}

} // namespace

frmSelectImage::frmSelectImage(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QLatin1String(FormNames::SelectImage));
    setWindowTitle(QStringLiteral("Select Image"));
    txtImageFile = new QLineEdit;
    txtImageFile->setObjectName(QStringLiteral("txtImageFile"));
    txtAltText = new QLineEdit;
    txtAltText->setObjectName(QStringLiteral("txtAltText"));
    ComboAlign = new QComboBox;
    ComboAlign->setObjectName(QStringLiteral("ComboAlign"));
    ComboAlign->addItems({"bottom", "middle", "top", "right", "left"});
    ComboAlign->setCurrentIndex(0);

    QPushButton *browse = namedButton(QStringLiteral("&Browse"), QStringLiteral("cmdBrowse"));
    QPushButton *ok = namedButton(QStringLiteral("OK"), QStringLiteral("cmdOk"));
    QPushButton *cancel = namedButton(QStringLiteral("Cancel"), QStringLiteral("cmdCancel"));
    ok->setDefault(true);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(txtImageFile);
    fileRow->addWidget(browse);
    auto *alignRow = new QHBoxLayout;
    alignRow->addWidget(ComboAlign);
    alignRow->addStretch();
    alignRow->addWidget(cancel);
    alignRow->addWidget(ok);
    auto *form = new QFormLayout(this);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each label's Alt-letter moves to its field.
    const auto buddyLabel = [](const char *caption, QWidget *field) {
        auto *label = new QLabel(QLatin1String(caption));
        label->setBuddy(field);
        return label;
    };
    form->addRow(buddyLabel("&Image:", txtImageFile), fileRow);
    form->addRow(buddyLabel("&Alternate Text:", txtAltText), txtAltText);
    form->addRow(buddyLabel("Alig&nment:", ComboAlign), alignRow);

    connect(browse, &QPushButton::clicked, this, &frmSelectImage::cmdBrowse_Click);
    connect(ok, &QPushButton::clicked, this, &frmSelectImage::cmdOk_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmSelectImage::ImageName() const
{
    return txtImageFile->text();
}

QString frmSelectImage::AlternateText() const
{
    return txtAltText->text();
}

QString frmSelectImage::Alignment() const
{
    return ComboAlign->currentIndex() < 0 ? QStringLiteral("bottom") : ComboAlign->currentText();
}

void frmSelectImage::cmdBrowse_Click()
{
    const QString chosen = OpenFileDialog(QString(), QStringLiteral("Images (*.jpg;*.gif)|*.jpg;*.gif"), {}, this);
    if (!chosen.isEmpty())
        txtImageFile->setText(chosen);
}

void frmSelectImage::cmdOk_Click()
{
    const QString path = txtImageFile->text();
    if (path.isEmpty()) {
        MsgBox(QStringLiteral("You must enter a value for the image file"), vbOKOnly + vbExclamation, {}, this);
        return;
    }
    if (!QFileInfo(path).isFile()) {
        MsgBox(QStringLiteral("The file \"") + path + QStringLiteral("\" does not exist."), vbOKOnly + vbExclamation,
               {}, this);
        return;
    }
    bool bOk = false;
    emit InsertImage(bOk);
    if (bOk)
        accept();
}
