#pragma once

#include "shell/listbarorder.h"

#include <QToolBox>

#include <vector>

class QListWidget;
class QListWidgetItem;
class QMenu;
class ToolSet;

// One item of the list bar: its caption, key and tool tip, and the tool of
// the command table whose picture it shows.
struct ListbarItemSpec
{
    const char *group;
    const char *caption;
    const char *key;
    const char *toolTip;
    const char *toolId;
};

// The list bar's groups and items in their design order.
const std::vector<ListbarItemSpec> &listbarItems();

// The list bar albMain: three groups of command items, one group open at a
// time. Within a group the user drags items into another order, which the
// main window keeps in the settings file. The pointer over an item, or the
// keyboard's highlight, emphasises it and makes its caption the bar's tool
// tip; a click, or Enter or Space on the highlighted item, runs it; a right
// click pops up the View menu with large and small icons. The arrow keys
// walk the items, from a group's last item on to the next group's first
// (opening it) and back; each item is named to assistive tools by its
// caption and described by its tool tip.
class ListBar : public QToolBox, public ListbarLayout
{
    Q_OBJECT
  public:
    enum IconSize { LargeIcons = 0, SmallIcons = 1 };

    // Items take their pictures from the tool set's tools.
    explicit ListBar(const ToolSet &tools, QWidget *parent = nullptr);

    // ListbarLayout
    QStringList groupKeys() const override;
    QString openGroupKey() const override;
    QStringList itemKeys(const QString &groupKey) const override;
    void setItemPosition(const QString &groupKey, const QString &itemKey, int position) override;
    void openGroup(const QString &groupKey) override;

    QListWidget *group(const QString &groupKey) const;
    QListWidgetItem *item(const QString &groupKey, const QString &itemKey) const;
    IconSize iconSize(const QString &groupKey) const;
    // Every group, first to last.
    void setIconSize(IconSize size);
    bool isEmphasised(const QListWidgetItem *item) const;
    // The open group takes the keyboard, on its highlighted item, else its first.
    void takeKeyboard();
    QMenu *mnuHidden() const { return m_hidden; }

    // The pointer entering and leaving an item.
    void ListItemEnter(QListWidgetItem *item);
    void ListItemLeave(QListWidgetItem *item);

  signals:
    // An item was clicked; the caption chooses the command.
    void ListItemClick(const QString &caption);

  protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QListWidget *addGroup(const QString &caption);
    // Up on a group's first item, or Down on its last, moves to the group
    // before or after; false when there is none or the key moves within.
    bool stepToAnotherGroup(QListWidget &list, int key);
    void setEmphasis(QListWidgetItem *item, bool on);
    // The item the pointer or the keyboard is on is the one emphasised.
    void emphasiseOnly(QListWidgetItem *item);
    void buildHiddenMenu();

    QMenu *m_hidden;
    QListWidgetItem *m_entered = nullptr;
};
