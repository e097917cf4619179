#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QToolBar;

// The main window's tool set: every menu, menu entry and toolbar button is
// one tool, a QAction found by its ID in any letter case. A tool that sits in
// a menu and on a toolbar is one action, so disabling it disables both. The
// toolbars are bands, addressed by name, each with a shown flag.
class ToolSet : public QObject
{
    Q_OBJECT
  public:
    explicit ToolSet(QObject *parent = nullptr);

    // Takes a tool under its ID (the action's object name) and category
    // ("General", "EditTools", "ListTools" or "Window").
    void add(QAction *tool, const QString &category);
    // A menu tool: its menu action is the tool, the menu is kept for popups.
    void addMenu(QMenu *menu, const QString &category);
    void addBand(const QString &name, QToolBar *bar = nullptr);

    // Null when no tool has this ID.
    QAction *find(const QString &id) const;
    // Raises VbError (element not found) when no tool has this ID.
    QAction *tool(const QString &id) const;
    QMenu *menu(const QString &id) const;
    QToolBar *bar(const QString &band) const;
    QList<QAction *> tools() const { return m_order; }
    static QString category(const QAction *tool);

    bool isEnabled(const QString &id) const;
    void setEnabled(const QString &id, bool enabled);
    bool isChecked(const QString &id) const;
    void setChecked(const QString &id, bool checked);

    QStringList bandNames() const { return m_bandOrder; }
    bool isBandShown(const QString &band) const;
    void setBandShown(const QString &band, bool shown);

  private:
    struct Band
    {
        QToolBar *bar = nullptr;
        bool shown = true;
    };
    Band &band(const QString &name);
    const Band &band(const QString &name) const;

    QHash<QString, QAction *> m_tools; // by lower-case ID
    QHash<QString, QMenu *> m_menus;
    QList<QAction *> m_order;
    QHash<QString, Band> m_bands;
    QStringList m_bandOrder;
};
