#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Test discovery runs the binaries without CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The editor's browser engine runs headless and as root here: no
    // sandbox, no graphics card.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (qEnvironmentVariableIsEmpty("PLENVOX_SOURCE_DIR"))
        qputenv("PLENVOX_SOURCE_DIR", PLENVOX_DEFAULT_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("PLENVOX_BIN_DIR"))
        qputenv("PLENVOX_BIN_DIR", PLENVOX_DEFAULT_BIN_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
