#pragma once

#include <QObject>
#include <QPixmap>
#include <QSize>

class QMdiArea;
class QWidget;

// The grid of watermark tiles behind the document windows. A grid is built
// only when the area needs more columns or more rows than the last one had;
// a smaller area keeps its grid.
class BackgroundGrid
{
  public:
    static constexpr int TileWidthTwips = 3735;
    static constexpr int TileHeightTwips = 2295;

    // Takes the area's new size; returns true when the grid was rebuilt.
    bool resize(int widthTwips, int heightTwips);
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // Tiles shown: element 0 alone while no whole tile fits.
    int tileCount() const { return qMax(1, m_columns * m_rows); }

  private:
    int m_columns = 0;
    int m_rows = 0;
};

// The background window frmBackground: paints the tiled watermark on the
// main window's document area, behind every document window, with white
// where no whole tile fits. A right click on it opens the Window menu (the
// main window handles the area's context menu).
class frmBackground : public QObject
{
    Q_OBJECT
  public:
    explicit frmBackground(QMdiArea *area);

    const BackgroundGrid &grid() const { return m_grid; }
    // The pale greyscale picture of one tile, 249 by 153 pixels.
    static QPixmap watermark();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void tile(const QSize &size);

    QMdiArea *m_area;
    QWidget *m_viewport;
    BackgroundGrid m_grid;
    QPixmap m_tile;
};
