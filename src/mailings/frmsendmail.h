#pragma once

#include "mailings/sendwindowcontroller.h"

#include <QDialog>
#include <QTimer>

#include <array>

class QLabel;
class QListView;
class QToolButton;
class QPushButton;

// The send window: "Send Mailing" in the main program (modal), "Plenvox
// Mailer" in the unattended sender (modeless, started at once through Start).
// A view over SendWindowController, which holds its rules.
class frmSendMail : public QDialog
{
    Q_OBJECT

  public:
    explicit frmSendMail(SendWindowSetup setup, QWidget *parent = nullptr);
    ~frmSendMail() override;

    SendWindowController &controller() { return m_controller; }

    // The same as pressing Send.
    void Start() { m_controller.Start(); }
    void AddMailed(const QString &SendStr, bool bPicture, bool bPass)
    {
        m_controller.AddMailed(SendStr, bPicture, bPass);
    }

  protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

  private:
    void buildControls();
    void refresh();
    void CloseSendWindow();

    static constexpr int RefreshMs = 100;

    SendWindowController m_controller;
    QTimer m_refreshTimer;
    std::array<QToolButton *, 3> m_cmdSend{};
    QPushButton *m_cmdClose = nullptr;
    QLabel *m_lblMsgCount = nullptr;
    QLabel *m_lblFailedCount = nullptr;
    QLabel *m_lblConnectionStatus = nullptr;
    QLabel *m_lblMailingStatus = nullptr;
    QLabel *m_image1 = nullptr;
    QListView *m_lstMailing = nullptr;
};
