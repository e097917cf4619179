#include "platform/ui/icontheme.h"

#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A window without an icon of its own shows the program's, not Qt's logo;
// a window inside the main window's area too.
TEST(IconTheme, EveryWindowShowsTheProgramsIconFromTheTheme)
{
    // The system's icon folders, as a desktop session names them.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() +
                               QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory));
    useIconTheme(QStringLiteral("internet-mail"));
    QMdiArea area;
    QMdiSubWindow *document = area.addSubWindow(new QWidget);
    for (const QWidget *window : {static_cast<const QWidget *>(&area), static_cast<const QWidget *>(document)}) {
        EXPECT_FALSE(window->windowIcon().isNull());
        EXPECT_EQ(window->windowIcon().name(), QStringLiteral("internet-mail"));
    }
}

} // namespace
