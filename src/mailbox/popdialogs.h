#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The confirmation and status dialogs of the POP3 wizard's last step.

// One row per list: column 0 the list's name, column 1 "True" when chosen.
using ApplicableLists = QList<QStringList>;
// Row 0 the column headers, every further row one line of the table.
using StatusTable = QList<QStringList>;

// What frmPOPConfirmation shows.
struct POPConfirmationContent
{
    QString title;
    QString userName;
    QString host;
    bool showMessageCount = false;
    QString messageLabel;
    QString messageCount;
    QString action;
    QStringList lists;
    QString addressesHeading;
    QString listDatabase; // its AddressList rows, ordered by address, fill the grid
    int helpContext = 0;
};

POPConfirmationContent ConfirmationContent(const QString &sTitle, const QString &sUName, const QString &sHost,
                                           bool bDeleteFromServer, int iMessageQueue, const QString &sAction,
                                           const ApplicableLists &sApplicable, const QString &sDBName, int iWizardType);

// Shows the confirmation modally (window frmPOPConfirmation); True to
// continue. Only Continue continues: closing the window is Stop.
bool ShowPOPConfirmation(const QString &sTitle, const QString &sUName, const QString &sHost, bool bDeleteFromServer,
                         int iMessageQueue, const QString &sAction, const ApplicableLists &sApplicable,
                         const QString &sDBName, int iWizardType);

// The lines of a status table: the rows after the headers whose first cell
// is not empty.
StatusTable StatusLines(const StatusTable &statusgrid);

// Shows the status table modally (window frmStatus); the caption of the
// button pressed, empty when the dialog was closed without one.
QString ShowStatus(const StatusTable &statusgrid, const QString &sCaption, const QString &sB1, const QString &sB2,
                   const QString &sB3, bool bAllowSort, int iWizardType);
