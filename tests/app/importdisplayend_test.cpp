// The display ends while Build List copies a large table (alone, or with
// SIGTERM in the same instant, as a logout sends it): the loop never runs
// again, yet the rows copied so far become the new list, which the next
// start finds kept, saying in its name, its description and Errors.log
// that it is partial, how far its build got and why it stopped.
#include "app/sessionondisplay.h"
#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "platform/db/database.h"
#include "support/processsignal.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int SourceRows = 1000000;

class ImportDisplayEnd : public SessionOnADisplay, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ImportDisplayEnd, TheRowsCopiedAreKeptAsAPartialListAndNamed)
{
    const bool withSigterm = GetParam();
    const QString folder = home.file("source");
    QDir().mkpath(folder);
    QFile file(folder + "/people.csv");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Email,Note\r\n");
    for (int row = 1; row <= SourceRows; ++row)
        file.write("p" + QByteArray::number(row) + "@example.com,Row " + QByteArray::number(row) + "\r\n");
    file.close();

    ASSERT_TRUE(start("import " + folder, "building")) << standardError().toStdString();
    endTheDisplay();
    if (withSigterm)
        signalProcess(program, SIGTERM);
    ASSERT_TRUE(programEnds()) << "the program ends";

    ASSERT_NO_FATAL_FAILURE(startAgain());
    const QStringList kept = ListRegistryStore().listNames().filter(" (kept ");
    ASSERT_EQ(kept.size(), 1) << ListRegistryStore().listNames().join(" | ").toStdString()
                              << standardError().toStdString() << errorLog().toStdString();
    EXPECT_TRUE(kept[0].startsWith("Untitled Mailing List 1 (partial) (kept ")) << kept[0].toStdString();
    const qint64 rows =
        Database::openToRead(ListFolder() + kept[0] + ".mdb").scalar("SELECT count(*) FROM AddressList").toLongLong();
    EXPECT_GE(rows, 1000);
    EXPECT_LT(rows, SourceRows);
    const QString log = errorLog();
    const bool signalFirst = withSigterm && log.contains("The program was asked to end (SIGTERM). The list");
    const QString reason = signalFirst ? "The program was asked to end (SIGTERM)." : "The display was lost.";
    const QString partial = QString(" It is partial: its build stopped when %1, after row %2 of the %3 rows of "
                                    "table people#csv of %4.")
                                .arg(signalFirst ? "the program was asked to end (SIGTERM)" : "the display was lost")
                                .arg(rows)
                                .arg(SourceRows)
                                .arg(folder);
    EXPECT_EQ(Database::openToRead(SystemDatabasePath())
                  .scalar("SELECT ListDescription FROM List WHERE ListName = ?1", {kept[0]})
                  .toString(),
              reason + partial);
    EXPECT_TRUE(log.contains(reason +
                             " The list 'Untitled Mailing List 1' had not been saved: it is kept as the list '" +
                             kept[0] + "'." + partial))
        << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Builds, ImportDisplayEnd, ::testing::Values(false, true), [](const auto &info) {
    return std::string(info.param ? "DisplayEndsWithSigterm" : "DisplayEnds");
});

} // namespace
