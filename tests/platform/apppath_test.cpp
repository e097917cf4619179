#include "platform/apppath.h"

#include "support/testhome.h"

#include <QCoreApplication>

TEST(AppPath, FollowsPlenvoxHome)
{
    {
        TestHome home;
        EXPECT_EQ(AppPath(), home.path());
        EXPECT_EQ(appFile(AppNames::SystemDatabase), home.path() + "/system/plenvox.pvf");
    }
    EXPECT_EQ(AppPath(), QCoreApplication::applicationDirPath());
}
