#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The sent markers of a set of delivery options, as the all-addresses-sent
// dialog reads and writes them.
class SentFlagStore
{
  public:
    virtual ~SentFlagStore() = default;
    // The set's SentFlag, or nothing when no set has that name.
    virtual std::optional<QString> readSentFlag(const QString &profileName) = 0;
    // Writes the text into SentFlag and SentFlagToCheck; false when no set
    // has that name.
    virtual bool writeSentFlags(const QString &profileName, const QString &flag) = 0;
};

// The sent markers as the system database's Profile rows hold them.
class ProfileSentFlags : public SentFlagStore
{
  public:
    std::optional<QString> readSentFlag(const QString &profileName) override;
    bool writeSentFlags(const QString &profileName, const QString &flag) override;
};

// "All List Addresses Marked as Sent": shown when a mailing's selection holds
// no address because every one already carries the sent marker the delivery
// options check for; lets the user change that marker.
class frmSendErrorNoAddr : public QDialog
{
    Q_OBJECT

  public:
    frmSendErrorNoAddr(QString profileName, SentFlagStore &store, QWidget *parent = nullptr);

    QString sentFlagText() const;
    void setSentFlagText(const QString &text);

    // Update: stores the marker and reports the change.
    void cmdChange_Click();

  private:
    QString m_profileName;
    SentFlagStore &m_store;
    QLineEdit *m_txtSentFlag = nullptr;
};

// Shows the dialog modally through the prompt seam.
void showAllAddressesSentDialog(const QString &profileName, SentFlagStore &store, QWidget *parent = nullptr);
