#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// The list registry and the list folder compared: registered lists whose file
// is missing, and list files that no row names.
struct ListRegistryMismatch
{
    QStringList missing; // ListPath values, in row order
    QStringList extra;   // file names, in folder order
    bool ended = false;  // a file could not be examined: nothing is offered
};

ListRegistryMismatch CompareListRegistry();
// The choices of the dialog's two pages, applied to table List.
void RemoveListEntries(const QStringList &checkedPaths);
void RegisterListFiles(const QStringList &checkedFiles);

// The dialog "ResyncLists": one page of entries with check boxes. Close
// answers the checked entries; closing the window frame answers Cancel.
class ResyncLists : public QDialog
{
    Q_OBJECT
  public:
    enum class Page { Missing, Extra };
    ResyncLists(Page page, const QStringList &entries, QWidget *parent = nullptr);

    QStringList checkedEntries() const;

    QListWidget *lstSync;
    QLabel *lblCaption;
    QLabel *Label1;
    QPushButton *cmdSelectAll;
    QPushButton *cmdHelp;
    QPushButton *cmdClose;
};

// Shows the missing page, then the extra page, each when it has entries, and
// applies what the user checked and closed with "&Close".
void ReSyncAddressLists(const QStringList &noDB, const QStringList &noRef);
