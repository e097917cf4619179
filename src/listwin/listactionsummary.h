#pragma once

#include "shell/listenginehost.h"

#include <QList>
#include <QString>

// The List Action Summary box's contents, `frmAskBox`: one for the whole
// run. Callers fill the four texts, the box shows the operation's title and
// each named list with its number of rows (after an import, what became of
// every row read), and OK empties the texts again.
class ListActionSummary : public AskBox
{
  public:
    ListActionSummary() { clear(); }

    QString PrimaryList;  // the result list's caption, or "no records"
    QString TertiaryList; // the second input list's caption
    QString ActionTitle;

    // One frame of the box: frame 0 the result, 1 and 2 the input lists.
    struct Frame
    {
        bool visible = false;
        QString caption;
        int count = 0;
        bool operator==(const Frame &) const = default;
    };
    // ShowSummary: the three frames as the texts fill them.
    QList<Frame> frames() const;
    // The rows of the open list window captioned exactly so; 0 when no
    // window with an open list has that caption.
    static int CountListRecords(const QString &caption);
    // Empties the four texts and restores the design label.
    void clear();
};

// Shows the box modally through the prompt seam and empties it afterwards.
void showListActionSummary(ListActionSummary &summary);
