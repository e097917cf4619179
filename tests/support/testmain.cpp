#include "support/accesskeys.h"
#include "support/headless.h"

#include "platform/ui/dialogwindows.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Test discovery runs the binaries without CTest's environment.
    useHeadlessDefaults();
    if (qEnvironmentVariableIsEmpty("PLENVOX_SOURCE_DIR"))
        qputenv("PLENVOX_SOURCE_DIR", PLENVOX_DEFAULT_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("PLENVOX_BIN_DIR"))
        qputenv("PLENVOX_BIN_DIR", PLENVOX_DEFAULT_BIN_DIR);
    QApplication app(argc, argv);
    // The windows meet the keyboard and the window manager as in the programs.
    setUpDialogWindows();
    watchAccessKeys();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
