// profile_writer <file> <name> <count>: writes the keys <name>_0 .. <name>_<count-1>
// of section [Shared] through the settings engine, one write per key, so that
// the settings tests can have several programs write one file at once.

#include "platform/profile.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const int count = args.at(3).toInt();
    for (int i = 0; i < count; ++i) {
        const QString key = args.at(2) + QLatin1Char('_') + QString::number(i);
        if (!Profile::writeString(args.at(1), QStringLiteral("Shared"), key, QStringLiteral("value ") + key + u'é'))
            return 1;
    }
    return 0;
}
