#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class frmList;

// Find and replace in one column of a list window, `frmFindReplace`: its
// rules, callable without a click. Find moves the window to the next
// matching row, Replace changes the row the search stands on and moves on
// to the next match, Replace All changes every row whose value equals the
// search text at once. An address goes in as a typed one does: cleaned,
// and refused where it would repeat a mailbox of the list.
class FindReplaceController
{
  public:
    explicit FindReplaceController(frmList &list);

    QStringList columns() const { return m_columns; }
    // The chosen column, -1 for none (several were selected in the grid).
    int column() const { return m_column; }
    void setColumn(int column);
    QString findText() const { return m_findText; }
    // Changing either text starts the search again from the first row.
    void setFindText(const QString &text);
    void setReplaceText(const QString &text);
    bool matchExact = false;
    // "Find" until a search found a row, then "Find Next".
    QString findCaption() const { return m_findCaption; }

    void find();
    void replace();
    void replaceAll();

  private:
    bool haveColumn();
    // What the window searches for: the text, or the text anywhere in a value.
    QString pattern() const;
    qint64 currentKey() const;
    // Moves to the first or the next match, noting it; false when none.
    bool seek(bool fromStart);
    // Writes the value into the current row, an address checked as a typed
    // one; a refusal is told.
    bool writeCurrent(const QString &value);
    void replaceCurrent();
    bool isAddressColumn() const;
    // Replace All in the address column, on the rows the condition selects.
    void replaceAddresses(const QString &condition, const QVariantList &params);

    frmList &m_list;
    QStringList m_columns;
    int m_column = -1;
    QString m_findText;
    QString m_replaceText;
    QString m_findCaption = QStringLiteral("Find");
    qint64 m_foundKey = -1; // the row the last search found
};

// Shows the dialog modally through the prompt seam.
void showFindReplaceDialog(frmList &list);

// The dialog's window.
class frmFindReplace : public QDialog
{
    Q_OBJECT
  public:
    explicit frmFindReplace(FindReplaceController &controller, QWidget *parent = nullptr);

  protected:
    // Return presses the focused button, as Space does.
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void redraw();

    FindReplaceController &m_ctl;
    QComboBox *m_ddlColumns1;
    QLineEdit *m_find;
    QLineEdit *m_replace;
    QCheckBox *m_exact;
    QPushButton *m_cmdFind;
};
