/*
 * Implements the main window's seven-panel status bar, plus the free functions that refresh the
 * count panels and answer a double-click on one. Each panel is a PanelLabel, whose width is kept
 * in pixels but set and read in twips. The bar's event filter watches every panel and turns a
 * double-click into the PanelDblClick signal, with the panel numbered from 1. m_panels and m_shown
 * run in step, indexed by panel − 1.
 */
#include "shell/statusbar.h"

#include "shell/documentwindow.h"

#include "common/uiservices.h"
#include "platform/twips.h"

#include <QEvent>
#include <QLabel>

namespace {

// Each panel starts with this width, set in the constructor.
constexpr int kDesignWidthTwips = 1440;

// A panel asks for its set width, or more when its text needs more, but
// gives way when the bar has less room: a panel as wide as the window
// (while start-up writes its progress) must not push the window wider than
// the screen.
class PanelLabel : public QLabel
{
public:
    using QLabel::QLabel;

    void setWantedWidth(int pixels)
    {
        m_wanted = pixels;
        fitText();
    }
    int wantedWidth() const { return m_wanted; }
    // Called once the text changed: a short panel widens to show it whole.
    void fitText()
    {
        // A minimum of 1 lets the panel shrink when the bar is narrow, instead of forcing the bar
        // and window wider.
        setMinimumWidth(1); // a long text must not widen the bar either
        // The cap is at least 1 pixel, so a panel with a wanted width of 0 and no text still has a
        // 1-pixel cap.
        setMaximumWidth(qMax(1, shownWidth()));
        updateGeometry();
    }
    QSize sizeHint() const override { return {shownWidth(), QLabel::sizeHint().height()}; }

private:
    // An empty text takes the wanted width; otherwise the larger wins, so a panel wanted at 96
    // pixels whose text needs 140 asks for 140.
    int shownWidth() const { return text().isEmpty() ? m_wanted : qMax(m_wanted, QLabel::sizeHint().width()); }

    int m_wanted = 0;
};

PanelLabel *panelLabel(QLabel *label)
{
    // The cast holds because the constructor creates every label in m_panels as a PanelLabel.
    return static_cast<PanelLabel *>(label);
}

} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("staMain"));
    setSizeGripEnabled(true);
    for (int panel = 1; panel <= PanelCount; ++panel) {
        auto *label = new PanelLabel(this);
        label->setObjectName(QStringLiteral("panel%1").arg(panel));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // The bar filters the panel's events so it can see double-clicks on it.
        label->installEventFilter(this);
        addWidget(label);
        m_panels.append(label);
        m_shown.append(true);
        setPanelWidthTwips(panel, kDesignWidthTwips);
    }
}

QLabel *StatusBar::label(int panel) const
{
    // Panels are numbered 1 to PanelCount; panel 1 is m_panels[0].
    return m_panels.at(panel - 1);
}

QString StatusBar::panelText(int panel) const
{
    return label(panel)->text();
}

void StatusBar::setPanelText(int panel, const QString &text)
{
    label(panel)->setText(text);
    panelLabel(label(panel))->fitText();
    // The panel repaints at once rather than waiting for the event loop.
    label(panel)->repaint();
}

int StatusBar::panelWidthTwips(int panel) const
{
    // The round trip loses precision: setting a twips value that is not a multiple of
    // TwipsPerPixel reads back rounded down.
    return panelLabel(label(panel))->wantedWidth() * TwipsPerPixel;
}

void StatusBar::setPanelWidthTwips(int panel, int twips)
{
    // Integer division rounds down, and a negative width becomes 0.
    panelLabel(label(panel))->setWantedWidth(qMax(0, twips / TwipsPerPixel));
}

bool StatusBar::isPanelShown(int panel) const
{
    return m_shown.at(panel - 1);
}

void StatusBar::setPanelShown(int panel, bool shown)
{
    // The flag is kept apart from isVisible(), which also turns false while the bar itself is
    // hidden.
    m_shown[panel - 1] = shown;
    label(panel)->setVisible(shown);
}

StatusBar::Bevel StatusBar::bevel(int panel) const
{
    // Any shadow but Raised, including Plain, reads as Inset.
    return label(panel)->frameShadow() == QFrame::Raised ? Raised : Inset;
}

void StatusBar::setBevel(int panel, Bevel bevel)
{
    label(panel)->setFrameShadow(bevel == Raised ? QFrame::Raised : QFrame::Sunken);
}

bool StatusBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A watched object that is not a panel gives indexOf −1, so panel becomes 0 and no signal
        // is sent.
        const int panel = int(m_panels.indexOf(static_cast<QLabel *>(watched))) + 1;
        if (panel > 0)
            emit PanelDblClick(panel);
    }
    // The event is passed on, so the label still gets its double-click.
    return QStatusBar::eventFilter(watched, event);
}

void UpdateStatusbarCount(StatusBar &bar)
{
    // A count of 3 shows the panel with the text "Lists: 3"; a count of 0 hides the panel and
    // clears its text.
    const auto show = [&](int panel, const char *caption, const char *formName) {
        const int n = CountFormInstances(QLatin1String(formName));
        bar.setPanelShown(panel, n >= 1);
        bar.setPanelText(panel, n >= 1 ? QLatin1String(caption) + QString::number(n) : QString());
    };
    show(StatusBar::ListCountPanel, "Lists: ", FormNames::List);
    show(StatusBar::MessageCountPanel, "Messages: ", FormNames::Message);
}

void PanelDblClick(StatusBar &bar, int panel, bool listBarVisible, const QList<QWidget *> &documentWindows)
{
    if (listBarVisible)
        return;
    QString otherKind;
    if (panel == StatusBar::ListCountPanel)
        otherKind = QLatin1String(FormNames::Message);
    else if (panel == StatusBar::MessageCountPanel)
        otherKind = QLatin1String(FormNames::List);
    else
        return;
    // Inset means the windows are shown now, so the first double-click hides them and raises the
    // panel; the next one shows them and insets it.
    const bool hide = bar.bevel(panel) == StatusBar::Inset;
    for (QWidget *window : documentWindows)
        if (window->objectName() != otherKind)
            window->setVisible(!hide);
    bar.setBevel(panel, hide ? StatusBar::Raised : StatusBar::Inset);
}
