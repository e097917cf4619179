#pragma once

#include "import/searchoptionscontroller.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// "Email Address Search Options": a thin view over the controller. OK
// stores the choice; the close box stores nothing.
class frmSearchOptions : public QDialog
{
    Q_OBJECT

  public:
    static const QString Caption;

    explicit frmSearchOptions(SearchOptionsController &controller, QWidget *parent = nullptr);

  private:
    void refresh();
    QRadioButton *optionButton(SearchOptionsController::Option option) const;

    SearchOptionsController &m_controller;
    QButtonGroup *m_options;
    QRadioButton *m_optPredefined;
    QRadioButton *m_optUserDefined;
    QRadioButton *m_optAll;
    QCheckBox *m_headers[SearchOptionsController::HeaderCount];
    QLineEdit *m_txtLookAfter;
};

// Shows the dialog modally through the prompt seam. A test answers for the
// window "frmSearchOptions" with what the user did: `value` the option
// chosen (1 header lines, 2 the look-after text, 3 all addresses, 0 as
// shown), `files` the header boxes then checked ("FROM:", "TO:", "CC:",
// "BCC:"), `text` the look-after text; OK presses OK, Cancel is the close
// box.
void showSearchOptions(SearchOptionsController &controller);
