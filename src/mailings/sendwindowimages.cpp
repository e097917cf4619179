#include "mailings/sendwindowimages.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

QColor imageColour(const QString &key)
{
    if (key == QLatin1String("Ok"))
        return QColor(0, 150, 0);
    if (key == QLatin1String("Fail"))
        return QColor(200, 0, 0);
    if (key.endsWith(QLatin1String("_off")))
        return QColor(160, 160, 160);
    if (key.startsWith(QLatin1String("stop")))
        return QColor(200, 0, 0);
    if (key.startsWith(QLatin1String("pause")) || key == QLatin1String("send_pause"))
        return QColor(220, 160, 0);
    if (key.startsWith(QLatin1String("wiz_")))
        return QColor::fromHsv((key.mid(4).toInt() - 1) * 60, 200, 220);
    return QColor(0, 120, 200);
}

QIcon drawImage(const QString &key)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(imageColour(key));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(4, 4, 24, 24);
    return QIcon(pixmap);
}

} // namespace

QIcon sendWindowImage(const QString &key)
{
    static QHash<QString, QIcon> images;
    auto found = images.constFind(key);
    if (found != images.constEnd())
        return *found;
    return images.insert(key, drawImage(key)).value();
}
