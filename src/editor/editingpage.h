#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QWebEnginePage>

class QWebEngineProfile;

// The browser engine's profile every WYSIWYG pane of the process shares: one
// engine start per process, nothing kept on disk, and the editing world's
// script installed in each page it opens.
QWebEngineProfile *editingProfile();

// A page that shows one message for editing. The message's own scripts do not
// run, it never navigates away (a link clicked in the browse look, a refresh
// tag) and its frames open nothing: only the control changes what it shows.
class EditingPage : public QWebEnginePage
{
    Q_OBJECT

  public:
    explicit EditingPage(QObject *parent = nullptr);

  protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

  private:
    bool m_opened = false;
};

// The object the editing world reports the document's state to.
class EditingBridge : public QObject
{
    Q_OBJECT

  public:
    using QObject::QObject;

  public slots:
    void stateChanged(const QVariantMap &facts) { emit reported(facts); }
    // Tab or Shift+Tab outside a table: the focus leaves the page.
    void leaveByTab(bool backward) { emit tabbedOut(backward); }
    // Tab or Shift+Tab in a table: the page moved between its cells.
    void tabWithin() { emit tabbedWithin(); }
    // A key that would type was refused: the page is in the browse look.
    void typedWhileBrowsing() { emit typingRefused(); }
    // The document changed: its markup now, and whether it shows nothing.
    void documentChanged(const QString &html, bool blank) { emit documentTold(html, blank); }

  signals:
    void reported(const QVariantMap &facts);
    void tabbedOut(bool backward);
    void tabbedWithin();
    void typingRefused();
    void documentTold(const QString &html, bool blank);
};

// What the page last reported about its selection: the answers the control
// gives at once, without asking the page.
struct EditingState
{
    qint64 sequence = 0;
    bool editable = false;
    QString type = QStringLiteral("None"); // "None", "Text" or "Control"
    QString text;
    // Of the selected text: 0 none has the format, 1 all of it, 2 some.
    int bold = 0;
    int italic = 0;
    int underline = 0;
    // One entry per block the selection touches.
    QStringList aligns; // "left", "center", "right", "justify"
    QStringList lists;  // "OL", "UL" or empty
    QStringList blocks; // the block's tag, or its list's
    bool indented = false;
    QList<double> fontSizes; // in CSS pixels, each once
    int cells = 0;           // table cells the selection reaches
    bool canUndo = false;
    bool canRedo = false;
    QString href;

    static EditingState fromFacts(const QVariantMap &facts);
};
