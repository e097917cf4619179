#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

// The main window's status bar staMain: seven text panels numbered from 1.
// Panel 1 carries messages and start-up progress, panel 3 the progress of
// list operations, panels 5 and 6 the counts of open list and message
// windows; double-clicking a count panel asks to hide or show windows.
class StatusBar : public QStatusBar
{
    Q_OBJECT
  public:
    static constexpr int PanelCount = 7;
    static constexpr int ListCountPanel = 5;
    static constexpr int MessageCountPanel = 6;
    enum Bevel { Inset = 1, Raised = 2 };

    explicit StatusBar(QWidget *parent = nullptr);

    QString panelText(int panel) const;
    // Sets the text and repaints at once, so progress shows while the thread
    // stays busy.
    void setPanelText(int panel, const QString &text);
    int panelWidthTwips(int panel) const;
    void setPanelWidthTwips(int panel, int twips);
    bool isPanelShown(int panel) const;
    void setPanelShown(int panel, bool shown);
    Bevel bevel(int panel) const;
    void setBevel(int panel, Bevel bevel);

  signals:
    void PanelDblClick(int panel);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QLabel *label(int panel) const;

    QList<QLabel *> m_panels;
    QList<bool> m_shown;
};

// Refreshes the count panels from the loaded list and message windows.
void UpdateStatusbarCount(StatusBar &bar);

// A double-click on a count panel while the list bar is hidden: hides (or,
// when the panel is raised, shows again) every document window that is not
// of the other panel's kind, and flips the panel's bevel.
void PanelDblClick(StatusBar &bar, int panel, bool listBarVisible, const QList<QWidget *> &documentWindows);
