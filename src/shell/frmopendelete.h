#pragma once

#include "shell/opendeletechooser.h"

#include <QDialog>

#include <array>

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

  protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

  private:
    void buildControls();
    void showChooser();
    void press(int index);
    void selectionChanged();
    void nameClicked(int row);
    void nameDoubleClicked(int row);

    OpenDeleteChooser &m_chooser;
    QLabel *m_lblCaption = nullptr;
    QLabel *m_imgDecoration = nullptr;
    std::array<QWidget *, 2> m_picContainer{};
    QLineEdit *m_txtNewName = nullptr;
    QPlainTextEdit *m_txtNewDescription = nullptr;
    QListWidget *m_lstObjectNames = nullptr;
    QPlainTextEdit *m_txtDescription = nullptr;
    std::array<QPushButton *, 3> m_cmdOperation{};
};
