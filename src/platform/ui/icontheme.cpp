#include "platform/ui/icontheme.h"

#include <QGuiApplication>
#include <QIcon>

namespace {
const auto kFallbackTheme = QStringLiteral("breeze");
}

void useIconTheme(const QString &programIcon)
{
    QIcon::setFallbackThemeName(kFallbackTheme);
    // No desktop session names a theme: hicolor alone holds almost nothing.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(kFallbackTheme);
    QGuiApplication::setWindowIcon(QIcon::fromTheme(programIcon));
}
