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

// Whether the operation takes its first list from the upper box. Merge and
// find duplicates read as "Merge A and B", "Find duplicates in A and B":
// A, above, is the first list, whose rows they keep, as with two lists open
// the earlier one is. Clean takes the list it cleans from the lower box,
// "From:".
bool firstListAbove(ListOperation operation);

// The two lists chosen: indexes into the offered lists (-1 for none), in
// the order the operation takes them. The dialog preselects the first list
// offered as the first and the second as the second.
struct ListOperationChoice
{
    int first = 0;
    int second = 1;
};

// Asks for the two lists through the prompt seam (window "frmListOperations";
// a scripted answer gives the first index in `value` and the second one in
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
    QComboBox *m_first;  // of cboListOperation(1), above, and cboListOperation(0), below
    QComboBox *m_second; // the other one
};
