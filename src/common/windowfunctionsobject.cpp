#include "common/windowfunctionsobject.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QScreen>
#include <QWidget>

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
