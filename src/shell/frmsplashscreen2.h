#pragma once

#include "shell/splashscreen.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>

class QLabel;
class QPushButton;

// The splash and About window: the program's picture and version, the link
// menu, and "Continue". A thin view over SplashController.
class frmSplashScreen2 : public QDialog
{
    Q_OBJECT
  public:
    frmSplashScreen2(SplashController controller, QWidget *parent = nullptr);

    const SplashController &controller() const { return m_controller; }
    QLabel *lblMenu(int index) const { return m_lblMenu.at(size_t(index)); }
    // Opens a link's address; BrowseURL unless a test replaces it.
    std::function<void(QString &, QWidget *)> browse;

  protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void redrawLinks();
    void lblMenu_Click(int index);

    SplashController m_controller;
    std::array<QLabel *, LinkMenu::Links> m_lblMenu{};
    QLabel *m_lblVersion;
    QPushButton *m_cmdClose;
    QTimer m_tmrUnload;
};
