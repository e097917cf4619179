#pragma once

#include "listdb/listregistrycheck.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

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
// The start-up check: compares the registry with the list folder and offers
// the pages that have entries.
void gSyncronizeAddressLists();
