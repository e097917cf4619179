#include "listdb/resynclists.h"

#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "common/windowfunctionsobject.h"
#include "listdb/datatank.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kImportCopy = QStringLiteral("Import Copy of ");

bool namedByRegistry(const QString &file, const QStringList &registered)
{
    if (registered.isEmpty())
        return false;
    if (file.startsWith(kImportCopy, Qt::CaseInsensitive))
        return true;
    return registered.contains(file, Qt::CaseInsensitive);
}

void showPage(ResyncLists::Page page, const QStringList &entries)
{
    const QString title = page == ResyncLists::Page::Missing ? QStringLiteral("Missing Mailing List Files")
                                                             : QStringLiteral("Extra Mailing List Files");
    const PromptAnswer answer = ShowModalWindow(QStringLiteral("ResyncLists"), title, [&] {
        ResyncLists dialog(page, entries, QApplication::activeWindow());
        PromptAnswer result;
        result.button = dialog.exec() == QDialog::Accepted ? vbOK : vbCancel;
        result.files = dialog.checkedEntries();
        return result;
    });
    if (!answer.accepted())
        return;
    if (page == ResyncLists::Page::Missing)
        RemoveListEntries(answer.files);
    else
        RegisterListFiles(answer.files);
}

} // namespace

ListRegistryMismatch CompareListRegistry()
{
    ListRegistryMismatch result;
    QDir folder(ListFolder());
    folder.setNameFilters({QStringLiteral("*.mdb")});
    const QStringList files = folder.entryList(QDir::Files);
    const QStringList registered = ListRegistryStore().listPaths();
    for (const QString &listPath : registered) {
        // File names compare as on the system the lists came from, without regard to case.
        if (!files.contains(listPath, Qt::CaseInsensitive) && !QFile::exists(ListFolder() + listPath))
            result.missing << listPath;
    }
    for (const QString &file : files) {
        if (namedByRegistry(file, registered))
            continue;
        result.extra << file;
        try {
            Database db = Database::open(folder.filePath(file));
            if (!DataTank::instance().IsPlenvoxDB(db))
                result.extra.removeLast();
        } catch (const VbError &e) {
            MsgBox(QStringLiteral("Error #%1 In Synchronize Lists \n").arg(e.number()) + e.description() +
                   QStringLiteral("\nThe database file may be damaged"));
            if (e.number() != JetErr::NotADatabase) {
                result.ended = true;
                return result;
            }
        }
    }
    return result;
}

void RemoveListEntries(const QStringList &checkedPaths)
{
    ListRegistryStore lists;
    for (const QString &path : checkedPaths)
        lists.removeOneByPath(path);
}

void RegisterListFiles(const QStringList &checkedFiles)
{
    ListRegistryStore lists;
    for (const QString &file : checkedFiles) {
        const qsizetype mdb = file.indexOf(QLatin1String(".mdb"), 0, Qt::CaseInsensitive);
        const QString name = mdb < 0 ? file : file.left(mdb);
        try {
            lists.add(name, file, QStringLiteral("Added at startup"));
        } catch (const VbError &e) {
            if (e.number() != JetErr::DuplicateKey)
                throw;
            MsgBox(QStringLiteral("A list named '") + name + QStringLiteral("' already exists, so ") + file +
                   QStringLiteral(" was not added."));
        }
    }
}

void DataTank::gSyncronizeAddressLists()
{
    const ListRegistryMismatch mismatch = CompareListRegistry();
    if (!mismatch.ended && (!mismatch.missing.isEmpty() || !mismatch.extra.isEmpty()))
        ReSyncAddressLists(mismatch.missing, mismatch.extra);
}

void ReSyncAddressLists(const QStringList &noDB, const QStringList &noRef)
{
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
        for (int i = 0; i < lstSync->count(); ++i)
            lstSync->item(i)->setCheckState(Qt::Checked);
    });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelp(QStringLiteral("ResyncLists"), this); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    WindowFunctionsObject::centerform(this);
}

QStringList ResyncLists::checkedEntries() const
{
    QStringList checked;
    for (int i = 0; i < lstSync->count(); ++i) {
        if (lstSync->item(i)->checkState() == Qt::Checked)
            checked << lstSync->item(i)->text();
    }
    return checked;
}
