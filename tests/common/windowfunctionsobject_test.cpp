#include "common/windowfunctionsobject.h"

#include <QListWidget>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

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
    WindowFunctionsObject::centerform(nullptr); // no window: nothing happens
}

TEST(WindowFunctions, ListsScrollSidewaysToShowWideLines)
{
    QListWidget list;
    list.addItem(QString(300, 'x'));
    WindowFunctionsObject::lbsetHorizontalScrollExtent(&list, 800);
    EXPECT_EQ(list.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(list.textElideMode(), Qt::ElideNone);
}

} // namespace
