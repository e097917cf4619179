#include "platform/sharedappendfile.h"

#include "support/testhome.h"

#include <QFile>

#include <algorithm>
#include <barrier>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// The handles this thread asks about while a test counts them.
thread_local bool countingFstat = false;
thread_local int fstatCalls = 0;

} // namespace

// Ahead of the C library's: counts, then asks it.
extern "C" int fstat(int fd, struct stat *status)
{
    static const auto real = reinterpret_cast<int (*)(int, struct stat *)>(dlsym(RTLD_NEXT, "fstat"));
    if (countingFstat)
        ++fstatCalls;
    return real(fd, status);
}

namespace {

// Runs write(w) for each writer on its own thread, side by side, and waits for all.
void sideBySide(int writers, const std::function<void(int)> &write)
{
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back(write, w);
    for (std::thread &thread : threads)
        thread.join();
}

// The file's lines with their CR; the file must end with a line break.
QList<QByteArray> linesOf(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines.takeLast(), "");
    return lines;
}

} // namespace

// Writers with their own handles append lines side by side while the file is
// begun again many times over: every line is whole. Then the file is pushed
// past its limit once more and each writer, through the handle it has had
// all along, adds its end line: all of them reach the new file.
TEST_F(HomeTest, SharedAppendsStayWholeAcrossRestarts)
{
    const QString path = home.file("shared.log");
    constexpr qint64 Limit = 20000;
    constexpr int Writers = 4;
    constexpr int Lines = 1500;
    std::barrier bulkDone(Writers, [&]() noexcept { SharedAppendFile(path, 0).append(QByteArray(Limit + 1, 'x')); });
    sideBySide(Writers, [&](int w) {
        SharedAppendFile file(path, Limit);
        const QByteArray line =
            QByteArray("writer ") + QByteArray::number(w) + ' ' + QByteArray(80, char('a' + w)) + "\r\n";
        bool written = true;
        for (int n = 0; n < Lines; ++n)
            written = file.append(line) && written;
        EXPECT_TRUE(written);
        bulkDone.arrive_and_wait();
        EXPECT_TRUE(file.append("end of writer " + QByteArray::number(w) + "\r\n"));
    });

    QList<QByteArray> lines = linesOf(path);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
              (QList<QByteArray>{"end of writer 0\r", "end of writer 1\r", "end of writer 2\r", "end of writer 3\r"}));
}

// Without a limit the file only grows: what was there stays, and the lines of
// writers side by side each come out whole, none lost.
TEST_F(HomeTest, SharedAppendsWithoutALimitKeepEveryLineWhole)
{
    const QString path = home.file("plain.log");
    home.write("plain.log", "before\r\n");
    constexpr int Writers = 4;
    constexpr int Lines = 100;
    sideBySide(Writers, [&](int w) {
        SharedAppendFile file(path, 0);
        const QByteArray line = QByteArray(8000, char('a' + w)) + "\r\n";
        for (int n = 0; n < Lines; ++n)
            EXPECT_TRUE(file.append(line));
    });
    QList<QByteArray> lines = linesOf(path);
    ASSERT_EQ(lines.takeFirst(), "before\r");
    EXPECT_EQ(lines.size(), Writers * Lines);
    for (const QByteArray &line : lines) {
        ASSERT_EQ(line.size(), 8001);
        EXPECT_EQ(line.count(line.front()), 8000) << "a line was cut into by another";
    }
}

TEST_F(HomeTest, SharedAppendFileThatCannotBeOpenedSaysSo)
{
    SharedAppendFile file(home.file("no such folder/x.log"), 0);
    EXPECT_FALSE(file.append("line\n"));
}

// Each line of a mailing is appended: once its handle is open, an append asks
// nothing more about it (the system calls add up over thousands of messages),
// and every line still lands in the file.
TEST_F(HomeTest, SharedAppendsAskAboutTheirHandleOnlyAsItOpens)
{
    const QString path = home.file("counted.log");
    SharedAppendFile file(path, 0);
    ASSERT_TRUE(file.append("first\r\n"));
    countingFstat = true;
    for (int line = 0; line < 10; ++line)
        ASSERT_TRUE(file.append("line\r\n"));
    countingFstat = false;
    EXPECT_EQ(fstatCalls, 0);
    EXPECT_EQ(linesOf(path).size(), 11);
}
