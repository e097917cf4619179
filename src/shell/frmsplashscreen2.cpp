/*
 * Builds the splash and About window as a view over SplashController. The constructor lays out the
 * picture, title, version and one label per link, and wires a single-shot unload timer that starts
 * when the window is shown. Pointer moves over a link label reach eventFilter, which tells the
 * controller and recolours every link from its labelColour; moves over the background clear the
 * highlight. A mouse press or key tells the controller the user touched the window, and the timer
 * closes the window only if unloadTimerFired answers true. Releasing the button on a link opens
 * the controller's address through browse and closes the window.
 */
#include "shell/frmsplashscreen2.h"

#include "shell/frmbackground.h"

#include "common/programinfo.h"
#include "common/uiservices.h"
#include "platform/timescale.h"
#include "platform/ui/forms.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Delay before the unload timer fires, in milliseconds, before scaledInterval adjusts it.
constexpr int kUnloadMs = 3000;
}

frmSplashScreen2::frmSplashScreen2(SplashController controller, QWidget *parent)
    : QDialog(parent)
    , browse([](QString &address, QWidget *owner) { BrowseURL(address, owner); })
    , m_controller(std::move(controller))
    , m_lblVersion(new QLabel(this))
    , m_cmdClose(new QPushButton(QStringLiteral("Continue"), this))
{
    setObjectName(QLatin1String(FormNames::SplashScreen2));
    setWindowTitle(QStringLiteral("Plenvox"));
    // Mouse tracking delivers moves with no button held, so mouseMoveEvent can clear a highlight
    // as the pointer crosses the background.
    setMouseTracking(true);

    auto *picture = new QLabel(this);
    picture->setPixmap(frmBackground::watermark());
    auto *title = new QLabel(QLatin1String(ProgramInfo::Title), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblVersion->setText(m_controller.versionText());

    auto *links = new QVBoxLayout;
    for (int i = 0; i < LinkMenu::Links; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblMenu_%1").arg(i));
        label->setText(m_controller.labelCaption(i));
        label->setToolTip(m_controller.labelToolTip(i));
        // Tracking plus the event filter send each label's moves and releases to eventFilter
        // rather than to the label alone.
        label->setMouseTracking(true);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        links->addWidget(label);
        m_lblMenu[size_t(i)] = label;
    }
    links->addStretch();

    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setDefault(true);
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(m_lblVersion);
    text->addSpacing(12);
    text->addLayout(links);
    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    m_tmrUnload.setObjectName(QStringLiteral("tmrUnload"));
    m_tmrUnload.setSingleShot(true);
    m_tmrUnload.setInterval(scaledInterval(kUnloadMs));
    // The controller decides on timeout; if it answers false the window stays open, and the
    // single-shot timer does not start again until the next show.
    connect(&m_tmrUnload, &QTimer::timeout, this, [this] {
        if (m_controller.unloadTimerFired())
            accept();
    });
    // Gives the labels their starting colours before the first show.
    redrawLinks();
}

void frmSplashScreen2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The countdown begins at each show, not at construction, so each showing gets the full
    // interval.
    m_tmrUnload.start();
}

void frmSplashScreen2::redrawLinks()
{
    for (int i = 0; i < LinkMenu::Links; ++i) {
        QPalette palette = m_lblMenu[size_t(i)]->palette();
        palette.setColor(QPalette::WindowText, m_controller.labelColour(i));
        m_lblMenu[size_t(i)]->setPalette(palette);
    }
}

void frmSplashScreen2::lblMenu_Click(int index)
{
    QString address = m_controller.clickLabel(index);
    // An empty address means the click does nothing and the window stays open.
    if (address.isEmpty())
        return;
    browse(address, this);
    accept();
}

void frmSplashScreen2::mousePressEvent(QMouseEvent *event)
{
    m_controller.userTouched();
    QDialog::mousePressEvent(event);
}

void frmSplashScreen2::mouseMoveEvent(QMouseEvent *event)
{
    // A background move clears and repaints only while some link is highlighted (-1 means none),
    // so plain moves cost no redraw.
    if (m_controller.highlighted() != -1) {
        m_controller.pointerOverBackground();
        redrawLinks();
    }
    QDialog::mouseMoveEvent(event);
}

void frmSplashScreen2::keyPressEvent(QKeyEvent *event)
{
    m_controller.userTouched();
    QDialog::keyPressEvent(event);
}

bool frmSplashScreen2::eventFilter(QObject *watched, QEvent *event)
{
    // Finds which link label sent the event; events for any other object go on to QDialog.
    for (int i = 0; i < LinkMenu::Links; ++i) {
        if (watched != m_lblMenu[size_t(i)])
            continue;
        if (event->type() == QEvent::MouseMove) {
            if (m_controller.highlighted() != i) {
                m_controller.pointerOverLabel(i);
                redrawLinks();
            }
            return true; // not on to the background, which would clear it
        }
        // The click acts on release, and the release is consumed so the label does nothing more
        // with it.
        if (event->type() == QEvent::MouseButtonRelease) {
            lblMenu_Click(i);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
