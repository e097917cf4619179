#pragma once

#include "import/nameconfirmation.h"

#include <QDialog>

// "Confirm, Correct, or Ignore Name": a thin view over the controller; the
// name boxes write through to it and each button closes the dialog.
class frmQueryUserReName : public QDialog
{
    Q_OBJECT

  public:
    static const QString Caption;

    frmQueryUserReName(NameConfirmationController &controller, QWidget *parent = nullptr);

    // Centres the dialog on the screen.
    void PlaceForm();

  private:
    void finishWith(void (NameConfirmationController::*choice)());

    NameConfirmationController &m_controller;
};
