#include "shellfixture.h"

#include "shell/settingsfile.h"

#include <QFile>

ShellTest::ShellTest()
{
    home.makeDataFolders();
    state.settingsFile = std::make_unique<SettingsFile>(home.file(QStringLiteral("Plenvox.ini")));
    setProgramState(&state);
}

ShellTest::~ShellTest()
{
    setProgramState(nullptr);
}

QString ShellTest::settingsText() const
{
    QFile file(home.file(QStringLiteral("Plenvox.ini")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
