#pragma once

#include <QMdiSubWindow>

// The kinds of document window the main window tells apart by window name.
namespace FormNames {
inline constexpr auto List = "frmList";
inline constexpr auto Message = "frmMessageEdit";
inline constexpr auto Console = "frmPVCentral";
} // namespace FormNames

// A document window of the main window: list, message and console windows
// derive from it. It joins the loaded windows under its window name, takes
// the shared document-window state, and closes in two phases: QueryUnload
// may refuse (the user cancelled a save question), which also cancels a
// shut-down in progress; otherwise the window leaves its state behind,
// unloads and tells the main window (unloaded()).
class DocumentWindow : public QMdiSubWindow
{
    Q_OBJECT
  public:
    explicit DocumentWindow(const QString &formName, QWidget *parent = nullptr);
    ~DocumentWindow() override;

    QString formName() const { return objectName(); }
    QString Caption() const { return windowTitle(); }

    // Shows the window in the shared document-window state.
    void showDocument();

  signals:
    void unloaded();

  protected:
    // Whether the window may close now; it may ask the user first.
    virtual bool QueryUnload() { return true; }

    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void leaveStateBehind();
};

// 0 normal, 1 minimized, 2 maximized, as the settings file keeps it.
qint16 windowStateCode(Qt::WindowStates states);
Qt::WindowStates windowStatesOf(qint16 code);
