#pragma once

#include "messages/messagefindreplace.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The message find-and-replace dialog ("Plenvox"): a view over
// MessageFindReplace on the active message window's editor control.
class frmMessageFindReplace : public QDialog
{
    Q_OBJECT

  public:
    frmMessageFindReplace(MessageFindReplace &rules, QWidget *parent = nullptr);

    // Loads the dialog for the editor and shows it modally (through the
    // prompt seam, as "frmMessageFindReplace"); nothing while the WYSIWYG
    // pane is shown.
    static void showFor(ctlQuillpad &editor, QWidget *parent);

  private:
    void click(int index);

    MessageFindReplace &m_rules;
    QLineEdit *m_find = nullptr;
    QLineEdit *m_replace = nullptr;
    QCheckBox *m_wholeWord = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QPushButton *m_findButton = nullptr;
};
