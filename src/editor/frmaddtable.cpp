#include "editor/frmaddtable.h"

#include "editor/mdlquillpad.h"
#include "platform/apppath.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

namespace {

// A whole number as the run time converts text, or a type-mismatch error.
qint64 toNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > 2147483647.0)
        raiseError(VbErr::TypeMismatch, QStringLiteral("Type mismatch"), QLatin1String(FormNames::AddTable));
    return std::llround(value);
}

// The width is written bare, as "75%"; a width holding a character that
// would end a bare value or start markup goes in quoted like the others.
QString widthValue(const QString &width)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\s\"'=<>`&]"));
    return width.contains(unsafe) ? AttributeValue(width) : width;
}

QLineEdit *addRow(QGridLayout *grid, const QString &label, const QString &name, const QString &text)
{
    const int row = grid->rowCount();
    auto *box = new QLineEdit(text);
    box->setObjectName(name);
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

QPushButton *addButton(QGridLayout *grid, const QString &name)
{
    auto *button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(name);
    grid->addWidget(button, grid->rowCount() - 1, 2);
    return button;
}

} // namespace

frmAddTable &frmAddTable::instance()
{
    static frmAddTable *dialog = [] {
        auto *d = new frmAddTable;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, d, &QObject::deleteLater);
        return d;
    }();
    return *dialog;
}

frmAddTable::frmAddTable()
{
    setObjectName(QLatin1String(FormNames::AddTable));
    setWindowTitle(QStringLiteral("Add Table"));
    auto *grid = new QGridLayout(this);
    txtRows = addRow(grid, QStringLiteral("Enter number of Rows:"), QStringLiteral("txtRows"), QStringLiteral("3"));
    txtCols = addRow(grid, QStringLiteral("Enter number of Columns:"), QStringLiteral("txtCols"), QStringLiteral("2"));
    grid->addWidget(new QLabel(QStringLiteral("Table Properties:")), grid->rowCount(), 0, 1, 3);
    txtBorderWidth =
        addRow(grid, QStringLiteral("Border Width:"), QStringLiteral("txtBorderWidth"), QStringLiteral("0"));
    txtTableWidthpctg =
        addRow(grid, QStringLiteral("Table Width (%):"), QStringLiteral("txtTableWidthpctg"), QStringLiteral("75"));
    txtCellSpacing =
        addRow(grid, QStringLiteral("Cell Spacing:"), QStringLiteral("txtCellSpacing"), QStringLiteral("10"));
    txtCellPadding =
        addRow(grid, QStringLiteral("Cell Padding:"), QStringLiteral("txtCellPadding"), QStringLiteral("10"));
    txtBorderColor = addRow(grid, QStringLiteral("Border Color:"), QStringLiteral("txtBorderColor"), QString());
    connect(addButton(grid, QStringLiteral("cmdBorderColor")), &QPushButton::clicked, this,
            &frmAddTable::cmdBorderColor_Click);
    txtColor = addRow(grid, QStringLiteral("Back Color:"), QStringLiteral("txtColor"), QString());
    connect(addButton(grid, QStringLiteral("cmdGetColor")), &QPushButton::clicked, this,
            &frmAddTable::cmdGetColor_Click);
    txtImage = addRow(grid, QStringLiteral("Back Image:"), QStringLiteral("txtImage"), QString());
    connect(addButton(grid, QStringLiteral("cmdGetImage")), &QPushButton::clicked, this,
            &frmAddTable::cmdGetImage_Click);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("Ok"));
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, grid->rowCount(), 0, 1, 3);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &frmAddTable::reject);
}

void frmAddTable::reject()
{
    mbCancelled = true;
    QDialog::reject();
}

bool frmAddTable::AddHTMLTable(int &nRows, int &nCols, QString &sTableParams, QString &sCellParams)
{
    mbCancelled = false;
    const PromptAnswer answer = ShowModalWindow(objectName(), windowTitle(), [this] {
        PromptAnswer a;
        a.button = exec() == QDialog::Accepted ? vbOK : vbCancel;
        return a;
    });
    mbCancelled = mbCancelled || !answer.accepted();
    try {
        nRows = int(toNumber(txtRows->text()));
        nCols = int(toNumber(txtCols->text()));
        sTableParams = tableAttributes();
        sCellParams.clear();
    } catch (const VbError &) {
        return false;
    }
    return !mbCancelled;
}

QString frmAddTable::tableAttributes() const
{
    struct Piece
    {
        QLineEdit *box;
        const char *name;
    };
    const Piece pieces[] = {{txtBorderWidth, "border"},      {txtTableWidthpctg, "width"},
                            {txtCellSpacing, "cellspacing"}, {txtCellPadding, "cellpadding"},
                            {txtBorderColor, "bordercolor"}, {txtColor, "bgcolor"},
                            {txtImage, "background"}};
    QString text;
    for (const Piece &p : pieces) {
        const QString value = p.box->text();
        if (value.isEmpty())
            continue;
        const QString name = QLatin1String(p.name);
        QString written;
        if (p.box == txtTableWidthpctg)
            written = widthValue(value + QLatin1Char('%'));
        else if (p.box == txtBorderColor || p.box == txtColor)
            written = AttributeValue(ColorToHTML(toNumber(value)));
        else
            written = AttributeValue(value);
        text += name + QStringLiteral(" = ") + written + QLatin1Char(' ');
    }
    return text;
}

// The colour dialog's answer goes into the box as a decimal colour number;
// a cancel leaves the dialog's previous colour there.
void frmAddTable::pickColour(QLineEdit *box)
{
    if (const std::optional<QColor> chosen = ColourDialog(m_lastColour, this))
        m_lastColour = *chosen;
    box->setText(QString::number(colourNumber(m_lastColour)));
}

void frmAddTable::cmdBorderColor_Click()
{
    pickColour(txtBorderColor);
}

void frmAddTable::cmdGetColor_Click()
{
    pickColour(txtColor);
}

void frmAddTable::cmdGetImage_Click()
{
    const QString chosen = OpenFileDialog(QString(), QStringLiteral("Gifs and Jpegs|*.gif;*.jpg"), AppPath(), this);
    if (!chosen.isEmpty())
        m_lastImage = chosen;
    txtImage->setText(m_lastImage);
}
