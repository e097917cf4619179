#pragma once

#include "shell/opendeletechooser.h"

#include <QDialog>

#include <array>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The open, delete and save-as chooser: a thin view over OpenDeleteChooser,
// which holds its rules. Shown modally; closing it by its close box or Esc
// is Cancel.
class frmOpenDelete : public QDialog
{
    Q_OBJECT

  public:
    frmOpenDelete(OpenDeleteChooser &chooser, QWidget *parent = nullptr);
    ~frmOpenDelete() override;

    // Once closed, the window leaves its chooser, which may go; hidden, it
    // passes the keys that still reach it to the window it returns to.
    void retire();

  protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    void done(int result) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void buildControls();
    void showChooser();
    void press(int index);
    void selectionChanged();
    void nameClicked(int row);
    void nameDoubleClicked(int row);
    void passKeysOn();

    OpenDeleteChooser &m_chooser; // not used once retired
    bool m_retired = false;
    std::vector<std::unique_ptr<QEvent>> m_keysToPass; // waiting for the asking window's focus
    QMetaObject::Connection m_waitingForOwner;
    QLabel *m_lblCaption = nullptr;
    QLabel *m_imgDecoration = nullptr;
    std::array<QWidget *, 2> m_picContainer{};
    QLineEdit *m_txtNewName = nullptr;
    QPlainTextEdit *m_txtNewDescription = nullptr;
    QListWidget *m_lstObjectNames = nullptr;
    QPlainTextEdit *m_txtDescription = nullptr;
    std::array<QPushButton *, 3> m_cmdOperation{};
};
