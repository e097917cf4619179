#include "shellfixture.h"

#include "shell/settingsfile.h"

#include "platform/ui/forms.h"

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

void ConsoleDouble::show(QMdiSubWindow *behind)
{
    // QPointer becomes null if the window is deleted, so a later showing builds a new one.
    // attach() must come before the first showing.
    if (!window) {
        window = new DocumentWindow(QLatin1String(FormNames::Console));
        window->setWindowTitle(QStringLiteral("Plenvox Central"));
        m_window->addDocumentWindow(window);
    }
    if (behind)
        window->showDocumentBehind(*behind);
    else
        window->show();
}
