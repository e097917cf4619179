/*
 * Paints a tiled watermark as the document area's background brush. frmBackground draws the tile
 * picture once and watches the viewport's resize events. Each resize passes the size in twips to
 * BackgroundGrid, whose counts only grow as a pair. A canvas at least one tile large is then
 * repainted with a tile at each grid cell.
 */
#include "shell/frmbackground.h"

#include "platform/twips.h"
#include "platform/ui/forms.h"

#include <QEvent>
#include <QMdiArea>
#include <QPainter>
#include <QPainterPath>

bool BackgroundGrid::resize(int widthTwips, int heightTwips)
{
    // Only whole tiles count: integer division drops a partial one, so a width under 3735 twips
    // gives 0 columns.
    const int columns = widthTwips / TileWidthTwips;
    const int rows = heightTwips / TileHeightTwips;
    // The grid is kept only when neither count grows. If either grows, both are replaced, so the
    // other count may shrink.
    if (columns <= m_columns && rows <= m_rows)
        return false;
    m_columns = columns;
    m_rows = rows;
    return true;
}

frmBackground::frmBackground(QMdiArea *area)
    : QObject(area)
    , m_area(area)
    , m_viewport(area->viewport())
    , m_tile(watermark())
{
    setObjectName(QLatin1String(FormNames::Background));
    m_viewport->installEventFilter(this);
    tile(m_viewport->size());
}

QPixmap frmBackground::watermark()
{
    QPixmap picture(BackgroundGrid::TileWidthTwips / TwipsPerPixel, BackgroundGrid::TileHeightTwips / TwipsPerPixel);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor pale(236, 236, 236);
    painter.setPen(QPen(pale, 3));
    // An envelope, the program's sign, with its name beneath.
    const QRectF envelope(84, 30, 80, 52);
    painter.drawRect(envelope);
    QPainterPath flap;
    flap.moveTo(envelope.topLeft());
    flap.lineTo(envelope.center().x(), envelope.top() + 30);
    flap.lineTo(envelope.topRight());
    painter.drawPath(flap);
    QFont font = painter.font();
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(0, 92, picture.width(), 40), Qt::AlignCenter, QStringLiteral("Plenvox"));
    return picture;
}

bool frmBackground::eventFilter(QObject *watched, QEvent *event)
{
    // The area is not asked for its viewport here: the viewport still sends
    // events while the area is being destroyed, and the area is then half gone.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        tile(m_viewport->size());
    return QObject::eventFilter(watched, event);
}

void frmBackground::tile(const QSize &size)
{
    // The grid's answer is ignored; the canvas is repainted on every resize from the grid's
    // current counts.
    m_grid.resize(size.width() * TwipsPerPixel, size.height() * TwipsPerPixel);
    QPixmap canvas(size.expandedTo(m_tile.size()));
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // When no whole tile fits in either direction, the single tile is still drawn at the corner
    // over white.
    const bool whole = m_grid.columns() * m_grid.rows() > 0;
    const int columns = whole ? m_grid.columns() : 1;
    const int rows = whole ? m_grid.rows() : 1;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            painter.drawPixmap(c * m_tile.width(), r * m_tile.height(), m_tile);
    painter.end();
    m_area->setBackground(QBrush(canvas));
}
