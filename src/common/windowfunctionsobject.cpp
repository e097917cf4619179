#include "common/windowfunctionsobject.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

void setOwner(QWidget *window, QWidget *owner)
{
    if (!window)
        return;
    window->winId(); // makes sure the native window exists
    QWindow *ownerWindow = nullptr;
    if (owner) {
        owner->winId();
        ownerWindow = owner->windowHandle();
    }
    if (QWindow *handle = window->windowHandle())
        handle->setTransientParent(ownerWindow);
}

} // namespace

void WindowFunctionsObject::CenterControlH(QWidget *innerctl, const QWidget *outerCtl)
{
    if (innerctl && outerCtl)
        innerctl->move((outerCtl->frameGeometry().width() - innerctl->frameGeometry().width()) / 2, innerctl->y());
}

void WindowFunctionsObject::CenterControlV(QWidget *innerctl, const QWidget *outerCtl)
{
    if (innerctl && outerCtl)
        innerctl->move(innerctl->x(), (outerCtl->frameGeometry().height() - innerctl->frameGeometry().height()) / 2);
}

void WindowFunctionsObject::CenterControlInformh(QWidget *Ctl, const QWidget *frm)
{
    if (Ctl && frm)
        Ctl->move((frm->width() - Ctl->frameGeometry().width()) / 2, Ctl->y());
}

void WindowFunctionsObject::centercontrolinFormV(QWidget *Ctl, const QWidget *frm)
{
    if (Ctl && frm)
        Ctl->move(Ctl->x(), (frm->height() - Ctl->frameGeometry().height()) / 2);
}

void WindowFunctionsObject::centerform(QWidget *f1)
{
    if (!f1 || !f1->screen())
        return;
    const QRect screen = f1->screen()->geometry();
    const QSize form = f1->frameGeometry().size();
    const int left = (screen.width() - form.width()) / 2;
    const int top = qRound((screen.height() - form.height()) * 0.85 / 2);
    f1->move(screen.x() + left, screen.y() + top);
}

void WindowFunctionsObject::lbsetHorizontalScroll(QAbstractScrollArea *hw)
{
    lbsetHorizontalScrollExtent(hw, 24000);
}

void WindowFunctionsObject::lbsetHorizontalScrollExtent(QAbstractScrollArea *hw, int Extent)
{
    if (!hw)
        return;
    // Qt lists size their scroll range to their widest line themselves; what
    // remains is to let them scroll rather than cut lines short.
    hw->setHorizontalScrollBarPolicy(Extent > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (auto *view = qobject_cast<QAbstractItemView *>(hw))
        view->setTextElideMode(Qt::ElideNone);
}

void WindowFunctionsObject::setRedrawOff(QWidget *hWnd)
{
    if (hWnd)
        hWnd->setUpdatesEnabled(false);
}

void WindowFunctionsObject::setRedrawOn(QWidget *hWnd)
{
    if (hWnd)
        hWnd->setUpdatesEnabled(true);
}

void WindowFunctionsObject::SetWindowNotTopmost(QWidget *hWnd)
{
    setOwner(hWnd, nullptr);
}

void WindowFunctionsObject::SetWindowTopmost(QWidget *hWnd, QWidget *hwndParent)
{
    setOwner(hWnd, hwndParent);
}

void WindowFunctionsObject::SetWindowNotTopmost_Global(QWidget *hWnd)
{
    if (!hWnd)
        return;
    const bool wasVisible = hWnd->isVisible();
    hWnd->setWindowFlag(Qt::WindowStaysOnTopHint, false); // changing a flag hides the window
    if (wasVisible) {
        hWnd->setAttribute(Qt::WA_ShowWithoutActivating, true);
        hWnd->show();
        hWnd->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

void WindowFunctionsObject::setWindowTopmost_Global(QWidget *hWnd)
{
    if (!hWnd)
        return;
    hWnd->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    hWnd->show();
}
