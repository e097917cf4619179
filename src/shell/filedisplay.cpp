/*
 * Shows a text file read-only in a modal dialog. ViewFile trims the name and drops blank names and
 * paths that are not files. It then has ShowModalWindow run a frmFileDisplay on the stack, whose
 * constructor reads and decodes the whole file into a fixed-pitch text box.
 */
#include "shell/filedisplay.h"

#include "common/stringfunctions.h"
#include "platform/textcodec.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QVBoxLayout>

frmFileDisplay::frmFileDisplay(const QString &path, QWidget *parent)
    : QDialog(parent)
    , m_text(new QPlainTextEdit)
{
    setObjectName(QLatin1String(FormNames::FileDisplay));
    // The path is appended straight after the caption prefix, with no separator added.
    setWindowTitle(Caption + path);
    m_text->setReadOnly(true);
    m_text->setObjectName(QStringLiteral("rtbText"));
    m_text->setFont(QFont(QStringLiteral("Courier New"), 10));
    QFile file(path);
    // A file that cannot be opened leaves the box empty instead of failing.
    if (file.open(QIODevice::ReadOnly))
        m_text->setPlainText(decodeExternalText(file.readAll()));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(640, 480);
}

QString frmFileDisplay::shownText() const
{
    return m_text->toPlainText();
}

const QString frmFileDisplay::Caption = QStringLiteral("Contents of file:");

void ViewFile(const QString &fileName)
{
    const QString name = trimBlanks(fileName);
    if (name.isEmpty())
        return;
    // The window closes itself at once, without a word, when the file is gone.
    if (!QFileInfo(name).isFile())
        return;
    ShowModalWindow(QLatin1String(FormNames::FileDisplay), frmFileDisplay::Caption + name, [name] {
        frmFileDisplay window(name);
        window.exec();
        // The dialog gives no answer, so a default PromptAnswer is returned.
        return PromptAnswer{};
    });
}
