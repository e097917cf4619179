#include "mailings/sendwindowimages.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kSize = 32;

// The theme picture of a key: the send window's buttons and result lines.
QString themeName(const QString &key)
{
    if (key == QLatin1String("Ok"))
        return QStringLiteral("dialog-ok");
    if (key == QLatin1String("Fail"))
        return QStringLiteral("dialog-error");
    if (key == QLatin1String("send_pause"))
        return QStringLiteral("media-playback-start"); // a click resumes
    if (key.startsWith(QLatin1String("send_")))
        return QStringLiteral("mail-send");
    if (key.startsWith(QLatin1String("pause_")))
        return QStringLiteral("media-playback-pause");
    if (key.startsWith(QLatin1String("stop_")))
        return QStringLiteral("media-playback-stop");
    return {};
}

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

// A lit button ("_on", and the paused send button) shows its picture on a
// pale patch of its state's colour; an unlit one shows it plain.
bool isLit(const QString &key)
{
    return key.endsWith(QLatin1String("_on")) || key == QLatin1String("send_pause");
}

QIcon themeImage(const QString &key, const QIcon &picture)
{
    if (!isLit(key))
        return picture;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor patch = imageColour(key);
    patch.setAlpha(90);
    painter.setBrush(patch);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, kSize, kSize), 6, 6);
    painter.drawPixmap(4, 4, picture.pixmap(kSize - 8, kSize - 8));
    return QIcon(pixmap);
}

// Where no theme picture fits (the animation) or no theme is installed.
QIcon drawImage(const QString &key)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(imageColour(key));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(4, 4, 24, 24);
    return QIcon(pixmap);
}

QIcon makeImage(const QString &key)
{
    const QString name = themeName(key);
    const QIcon picture = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
    return picture.isNull() ? drawImage(key) : themeImage(key, picture);
}

} // namespace

QIcon sendWindowImage(const QString &key)
{
    static QHash<QString, QIcon> images;
    auto found = images.constFind(key);
    if (found != images.constEnd())
        return *found;
    return images.insert(key, makeImage(key)).value();
}
