#pragma once

#include <QDialog>
#include <QString>

class DeliveryOptionsWizard;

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

    frmSendAgainWarning(Details details, DeliveryOptionsWizard &wizard, QWidget *parent = nullptr);

    static QString explanation();

    // The buttons.
    void cmdOK_Click();
    void cmdCancel_Click();
    // Opens the delivery-options wizard on the mailing's set at page 5; the
    // dialog keeps waiting for an answer.
    void cmdShowDO_Click();

  private:
    Details m_details;
    DeliveryOptionsWizard &m_wizard;
};

// Fills the dialog and shows it (modally when bShowModal); its answer goes
// to the loaded console's cancel-send flag: False for "Send Again", True for
// "Cancel" or the close box. Its Delivery Options button opens the wizard.
void SetupAndShowSendAgainWarning(DeliveryOptionsWizard &wizard, bool bShowModal, const QString &strPlenvox,
                                  const QString &strMessageName, const QString &strListName,
                                  const QString &strDeliveryOptions, const QString &strDateSent,
                                  const QString &strTotalSent);
