#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh program folder in a temporary directory, named by PLENVOX_HOME for
// the life of the object.
class TestHome
{
public:
    TestHome();
    ~TestHome();

    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }
    // Creates the data folders a program folder holds after start-up.
    void makeDataFolders() const;
    // Writes a file below the program folder (folders made as needed).
    void write(const QString &relative, const QByteArray &content) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previousHome;
};

// A test data file in the project's tests/fixtures folder.
QString fixturePath(const QString &relative);
// The project's source folder.
QString sourcePath(const QString &relative);
// The build's program folder (build/bin), where the deliverables lie.
QString binPath(const QString &relative);
// A file's bytes; empty when it cannot be read.
QByteArray readFileBytes(const QString &path);

// A test fixture that gives each test its own program folder.
class HomeTest : public ::testing::Test
{
protected:
    TestHome home;
};
