/*
 * Reconciles the list registry with the list folder: gSyncronizeAddressLists compares the two,
 * reports the comparison's messages and, unless it ended, shows one page for each non-empty kind
 * of mismatch. Each page is a ResyncLists dialog of checkable entries; entries checked on the
 * Missing page are removed from the registry, and entries checked on the Extra page are registered
 * and the results reported. Nothing changes for entries left unchecked or for a dialog that is not
 * accepted.
 */
#include "listwin/resynclists.h"

#include "listwin/listenginecalls.h"

#include "common/windowfunctionsobject.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void showPage(ResyncLists::Page page, const QStringList &entries)
{
    const QString title = page == ResyncLists::Page::Missing ? QStringLiteral("Missing Mailing List Files")
                                                             : QStringLiteral("Extra Mailing List Files");
    // The dialog is built inside the callback ShowModalWindow runs; the answer carries the button
    // and the checked entries.
    const PromptAnswer answer = ShowModalWindow(QStringLiteral("ResyncLists"), title, [&] {
        ResyncLists dialog(page, entries, QApplication::activeWindow());
        PromptAnswer result;
        // Only Close accepts; Escape or the title bar rejects, which reads as Cancel.
        result.button = dialog.exec() == QDialog::Accepted ? vbOK : vbCancel;
        result.files = dialog.checkedEntries();
        return result;
    });
    // A page not accepted changes nothing, whatever was checked.
    if (!answer.accepted())
        return;
    if (page == ResyncLists::Page::Missing)
        RemoveListEntries(answer.files);
    else
        TellListMessages(RegisterListFiles(answer.files));
}

} // namespace

void gSyncronizeAddressLists()
{
    const ListRegistryMismatch mismatch = CompareListRegistry();
    TellListMessages(mismatch.messages);
    if (!mismatch.ended && (!mismatch.missing.isEmpty() || !mismatch.extra.isEmpty()))
        ReSyncAddressLists(mismatch.missing, mismatch.extra);
}

void ReSyncAddressLists(const QStringList &noDB, const QStringList &noRef)
{
    // The Missing page is shown before the Extra page, each only when it has entries.
    if (!noDB.isEmpty())
        showPage(ResyncLists::Page::Missing, noDB);
    if (!noRef.isEmpty())
        showPage(ResyncLists::Page::Extra, noRef);
}

ResyncLists::ResyncLists(Page page, const QStringList &entries, QWidget *parent)
    : QDialog(parent)
    , lstSync(new QListWidget(this))
    , lblCaption(new QLabel(this))
    , Label1(new QLabel(this))
    , cmdSelectAll(new QPushButton(QStringLiteral("Select All"), this))
    , cmdHelp(new QPushButton(QStringLiteral("&Help"), this))
    , cmdClose(new QPushButton(QStringLiteral("&Close"), this))
{
    setObjectName(QStringLiteral("ResyncLists"));
    lstSync->setObjectName(QStringLiteral("lstSync"));
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    Label1->setObjectName(QStringLiteral("Label1"));
    cmdSelectAll->setObjectName(QStringLiteral("cmdSelectAll"));
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    setWindowTitle(QStringLiteral("Plenvox"));
    setWindowIcon(QApplication::windowIcon());
    Label1->setWordWrap(true);
    if (page == Page::Missing) {
        lblCaption->setText(QStringLiteral("Missing Mailing List Files"));
        Label1->setText(QStringLiteral("The following mailing list files are referenced in the Plenvox file, but are "
                                       "missing from the mailing list directory.  Check those mailing list "
                                       "references that should be removed from Plenvox."));
    } else {
        lblCaption->setText(QStringLiteral("Extra Mailing List Files"));
        Label1->setText(QStringLiteral("The following extra mailing list files are present in the mailing list "
                                       "directory, but are not referenced in the Plenvox file.  Check those files "
                                       "that should be added to Plenvox."));
    }
    for (const QString &entry : entries) {
        auto *item = new QListWidgetItem(entry, lstSync);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Entries start unchecked, so accepting the page without checking anything acts on
        // nothing.
        item->setCheckState(Qt::Unchecked);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSelectAll);
    buttons->addStretch();
    buttons->addWidget(cmdHelp);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblCaption);
    layout->addWidget(Label1);
    layout->addWidget(lstSync);
    layout->addLayout(buttons);
    connect(cmdSelectAll, &QPushButton::clicked, this, [this] {
        // Checks every entry; there is no button that unchecks them.
        for (int i = 0; i < lstSync->count(); ++i)
            lstSync->item(i)->setCheckState(Qt::Checked);
    });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelp(QStringLiteral("ResyncLists"), this); });
    // Close accepts the dialog, so the checked entries are acted on.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    WindowFunctionsObject::centerform(this);
}

QStringList ResyncLists::checkedEntries() const
{
    QStringList checked;
    // Returns entries in list order, only those checked at the moment of the call.
    for (int i = 0; i < lstSync->count(); ++i) {
        if (lstSync->item(i)->checkState() == Qt::Checked)
            checked << lstSync->item(i)->text();
    }
    return checked;
}
