#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;

// The three list commands that take two open lists.
enum class ListOperation { Merge, Clean, FindDuplicates };

// What the List Operations dialog shows for an operation, and the summary
// title of its result.
struct ListOperationTexts
{
    QString caption;
    QString upperLabel; // lbllistoperation(0), above the upper choice
    QString lowerLabel; // lbllistoperation(1), above the lower choice
    QString summaryTitle;
};
ListOperationTexts listOperationTexts(ListOperation operation);

// An open list as the dialog offers it: its window's caption and tag.
struct OpenListEntry
{
    QString caption;
    QString path;
};

// The two lists chosen: indexes into the offered lists (-1 for none). The
// operation runs on (lower, upper); the dialog preselects the first list
// as the lower and the second as the upper one.
struct ListOperationChoice
{
    int lower = 0; // cboListOperation(0)
    int upper = 1; // cboListOperation(1)
};

// Runs the list engine's operation on the two list files: the new list's
// path or the engine's status text ("<Cancel", "<No Records", "<Error:...").
QString runListOperation(ListOperation operation, const QString &lowerPath, const QString &upperPath);

// Asks for the two lists through the prompt seam (window "frmListOperations";
// a scripted answer gives the lower index in `value` and the upper one in
// `text`). Nothing when the user cancelled.
std::optional<ListOperationChoice> askListOperationChoice(ListOperation operation, const QList<OpenListEntry> &lists);

// The List Operations dialog: two drop-down lists of the open lists under
// the operation's labels, Ok and Cancel.
class frmListOperations : public QDialog
{
    Q_OBJECT
  public:
    frmListOperations(ListOperation operation, const QList<OpenListEntry> &lists, QWidget *parent = nullptr);
    ListOperationChoice choice() const;

  private:
    QComboBox *m_lower; // cboListOperation(0)
    QComboBox *m_upper; // cboListOperation(1)
};
