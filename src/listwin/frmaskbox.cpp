/*
 * Builds the List Action Summary dialog and fills it from a ListActionSummary held by reference.
 * The constructor creates a larger bold heading, three group boxes that each hold a count, an
 * account label and an OK button, and then calls ShowSummary. ShowSummary only sets texts and
 * visibility on those widgets, so it can be called again to refresh the box after the summary
 * changes.
 */
#include "listwin/frmaskbox.h"

#include "listwin/listactionsummary.h"
#include "platform/ui/forms.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmAskBox::frmAskBox(ListActionSummary &summary, QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
    , m_summary(summary)
{
    setObjectName(QLatin1String(FormNames::AskBox));
    setWindowTitle(QStringLiteral("List Action Summary"));
    auto *layout = new QVBoxLayout(this);
    m_frmAction = new QLabel(this);
    m_frmAction->setObjectName(QStringLiteral("frmAction"));
    QFont heading = m_frmAction->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    m_frmAction->setFont(heading);
    layout->addWidget(m_frmAction);
    layout->addWidget(
        new QLabel(QStringLiteral("Listed below is a summary of your last action with mailing lists."), this));
    // These captions are replaced by the summary's captions for every frame that ShowSummary
    // shows.
    const char *designCaptions[3] = {"Primary List", "Secondary List", "Tertiary List"};
    for (int i = 0; i < 3; ++i) {
        m_frames[i] = new QGroupBox(QString::fromLatin1(designCaptions[i]), this);
        m_frames[i]->setObjectName(QStringLiteral("frmList%1").arg(i));
        auto *form = new QFormLayout(m_frames[i]);
        m_labels[i] = new QLabel(QStringLiteral("Number of e-mail addresses:"), m_frames[i]);
        m_counts[i] = new QLabel(QStringLiteral("0"), m_frames[i]);
        m_counts[i]->setObjectName(QStringLiteral("lblValidRecords%1").arg(i));
        form->addRow(m_labels[i], m_counts[i]);
    }
    // Only the second frame's label is named and has its text replaced, from lblList2Caption.
    m_labels[1]->setObjectName(QStringLiteral("lblList2Caption"));
    // The input lists in their order, as the account below names them, and
    // the result at the bottom.
    for (int i : {1, 2, 0})
        layout->addWidget(m_frames[i]);
    m_rowsAccount = new QLabel(this);
    m_rowsAccount->setObjectName(QStringLiteral("lblRowsAccount"));
    m_rowsAccount->setWordWrap(true);
    m_rowsAccount->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_rowsAccount);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("O&k"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setMinimumWidth(460);
    ShowSummary();
}

void frmAskBox::ShowSummary()
{
    m_frmAction->setText(m_summary.ActionTitle);
    m_labels[1]->setText(m_summary.lblList2Caption);
    m_rowsAccount->setText(m_summary.RowsAccount);
    // The account line takes no space when the summary has no account.
    m_rowsAccount->setVisible(!m_summary.RowsAccount.isEmpty());
    const QList<ListActionSummary::Frame> frames = m_summary.frames();
    // Entries 0 to 2 are read, so frames() must hold at least three. A hidden frame keeps its
    // earlier title and count.
    for (int i = 0; i < 3; ++i) {
        m_frames[i]->setVisible(frames[i].visible);
        if (frames[i].visible) {
            m_frames[i]->setTitle(frames[i].caption);
            m_counts[i]->setText(QString::number(frames[i].count));
        }
    }
}
