#include "common/windowfunctionsobject.h"

#include <QListWidget>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(WindowFunctions, CentreControlsInTheirContainer)
{
    QWidget container;
    container.resize(400, 500);
    QWidget control(&container);
    control.setGeometry(7, 9, 100, 100);
    WindowFunctionsObject::CenterControlV(&control, &container);
    EXPECT_EQ(control.pos(), QPoint(7, 200));
    WindowFunctionsObject::CenterControlH(&control, &container);
    EXPECT_EQ(control.pos(), QPoint(150, 200));
    control.move(0, 0);
    WindowFunctionsObject::centercontrolinFormV(&control, &container);
    WindowFunctionsObject::CenterControlInformh(&control, &container);
    EXPECT_EQ(control.pos(), QPoint(150, 200));
    WindowFunctionsObject::CenterControlH(nullptr, &container); // no window: nothing happens
}

TEST(WindowFunctions, CenterformSitsALittleAboveTheMiddle)
{
    QWidget form;
    form.resize(600, 400);
    WindowFunctionsObject::centerform(&form);
    const QRect screen = form.screen()->geometry();
    const QSize outer = form.frameGeometry().size();
    EXPECT_EQ(form.frameGeometry().left(), screen.x() + (screen.width() - outer.width()) / 2);
    // 0.85 of the centred offset: on a 9600 x 7200 twip screen a 600 x 400 form gets top 2890.
    EXPECT_EQ(form.frameGeometry().top(), screen.y() + qRound((screen.height() - outer.height()) * 0.425));
    EXPECT_LT(form.frameGeometry().top() - screen.y(), (screen.height() - outer.height()) / 2);
}

TEST(WindowFunctions, RedrawTopmostAndOwner)
{
    QWidget owner;
    QWidget w;
    WindowFunctionsObject::setRedrawOff(&w);
    EXPECT_FALSE(w.updatesEnabled());
    WindowFunctionsObject::setRedrawOn(&w);
    EXPECT_TRUE(w.updatesEnabled());

    WindowFunctionsObject::setWindowTopmost_Global(&w);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());
    WindowFunctionsObject::SetWindowNotTopmost_Global(&w);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());

    WindowFunctionsObject::SetWindowTopmost(&w, &owner);
    EXPECT_EQ(w.windowHandle()->transientParent(), owner.windowHandle());
    WindowFunctionsObject::SetWindowNotTopmost(&w);
    EXPECT_EQ(w.windowHandle()->transientParent(), nullptr);

    QListWidget list;
    list.addItem(QString(300, 'x'));
    WindowFunctionsObject::lbsetHorizontalScrollExtent(&list, 800);
    EXPECT_EQ(list.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(list.textElideMode(), Qt::ElideNone);
}

} // namespace
