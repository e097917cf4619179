#pragma once

#include <QDialog>
#include <QString>

// "Resend mailing?": shown before a mailing that has a date sent goes out
// again. "Send Again" sends it; "Cancel" and the close box do not.
class frmSendAgainWarning : public QDialog
{
    Q_OBJECT

  public:
    struct Details
    {
        QString plenvox;
        QString message;
        QString list;
        QString deliveryOptions;
        QString dateSent;
        QString totalSent;
    };

    explicit frmSendAgainWarning(Details details, QWidget *parent = nullptr);

    static QString explanation();

    // The buttons.
    void cmdOK_Click();
    void cmdCancel_Click();
    // Opens the delivery-options wizard on the mailing's set at page 5; the
    // dialog keeps waiting for an answer.
    void cmdShowDO_Click();

  private:
    Details m_details;
};

// Fills the dialog and shows it (modally when bShowModal); its answer goes
// to the loaded console's cancel-send flag: False for "Send Again", True for
// "Cancel" or the close box.
void SetupAndShowSendAgainWarning(bool bShowModal, const QString &strPlenvox, const QString &strMessageName,
                                  const QString &strListName, const QString &strDeliveryOptions,
                                  const QString &strDateSent, const QString &strTotalSent);
