#pragma once

#include <QDialog>

class ListActionSummary;
class QGroupBox;
class QLabel;

// The List Action Summary box: the operation's title, then the input lists
// and at the bottom the result, each with its number of e-mail addresses.
class frmAskBox : public QDialog
{
    Q_OBJECT
  public:
    explicit frmAskBox(ListActionSummary &summary, QWidget *parent = nullptr);

    // Fills the box from the summary's texts.
    void ShowSummary();

  private:
    ListActionSummary &m_summary;
    QLabel *m_frmAction;
    QLabel *m_rowsAccount;
    QGroupBox *m_frames[3];
    QLabel *m_labels[3];
    QLabel *m_counts[3];
};
