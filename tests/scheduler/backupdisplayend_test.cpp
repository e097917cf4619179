// The display goes (a logout, the X server ended) while the scheduler's
// backup window copies: the half-made copy is removed, an earlier backup is
// kept as it was, and Errors.log says that the backup was not made. The
// scheduler runs as main() runs it, on an X display of the test's own, the
// backup started by a user's keys.
#include "schedulefixture.h"

#include "support/owndisplay.h"
#include "support/testhome.h"

#include "platform/timescale.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class BackupDisplayEnd : public HomeTest, public ::testing::WithParamInterface<bool>
{
  protected:
    BackupDisplayEnd()
    {
        ScheduleFixture::makeDatabase();
        for (int i = 0; i < 20; ++i)
            home.write(QStringLiteral("AddressLists/list%1.txt").arg(i), "a list\n");
    }
    void SetUp() override
    {
        if (display.name().isEmpty())
            GTEST_SKIP() << "Xvfb is not installed or did not start";
    }
    void TearDown() override
    {
        driver.kill();
        driver.waitForFinished(10000);
    }

    OwnDisplay display;
    QProcess driver;
};

TEST_P(BackupDisplayEnd, TheHalfCopyGoesAndTheBackupIsNamedNotMade)
{
    const bool earlierBackup = GetParam();
    if (earlierBackup)
        home.write(QStringLiteral("PlenvoxBKUP/earlier.txt"), "earlier\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLENVOX_HOME", home.path());
    env.insert("PLENVOX_PROMPTS", "stderr"); // the earlier backup's question answered OK
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display.name());
    env.remove("SESSION_MANAGER");
    driver.setProcessEnvironment(env);
    driver.start(HORADEX_BACKUP_DRIVER, {});
    ASSERT_TRUE(waitUntil([&] { return driver.canReadLine() || driver.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(driver.readLine().trimmed(), "copying") << driver.readAllStandardError().toStdString();

    ::kill(pid_t(display.serverPid()), SIGTERM);
    ASSERT_TRUE(driver.waitForFinished(30000)) << "the scheduler ends";
    EXPECT_EQ(driver.exitCode(), 0) << driver.readAllStandardError().toStdString();

    EXPECT_EQ(QDir(home.path()).entryList({".PlenvoxBKUP-*"}, QDir::AllEntries | QDir::Hidden), QStringList())
        << "no half-made copy is left";
    const QString folder = QDir(home.path()).canonicalPath() + "/PlenvoxBKUP";
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              earlierBackup ? QStringList{"earlier.txt"} : QStringList());
    const QString errors = QString::fromUtf8(readFileBytes(home.file("Errors.log")));
    const QString left = earlierBackup ? QString("The earlier backup in " + folder + " is kept as it was.")
                                       : QString("No backup was made in " + folder + ".");
    EXPECT_EQ(errors.count("The display was lost. The backup was not made: its copy stopped. " + left), 1)
        << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backups, BackupDisplayEnd, ::testing::Values(false, true), [](const auto &info) {
    return std::string(info.param ? "OverAnEarlierBackup" : "TheFirstBackup");
});

} // namespace
