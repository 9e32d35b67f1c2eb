/*
 * Draws an icon of a page under a magnifier with painter strokes and hands it out as a QIcon. The
 * QIcon asks the engine for pixmaps; the engine looks in its own cache first and strokes the
 * shapes only on a miss, in one of two inks fixed when the icon is made.
 */
#include "app/previewicon.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace {

// Shapes use a 16-unit square, scaled to the shorter side and centred: a 48x32 pixmap gives side
// 32, a shift of 8 across and a scale of 2, so the 1.2 pen is 2.4 pixels wide.
QPixmap drawn(const QSize &size, const QColor &ink)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(size.width(), size.height());
    painter.translate((size.width() - side) / 2.0, (size.height() - side) / 2.0);
    painter.scale(side / 16.0, side / 16.0);
    QPen pen(ink, 1.2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);

    // The page, its corner folded, and its lines of text.
    painter.drawPolyline(
        QPolygonF({{7.0, 14.5}, {2.5, 14.5}, {2.5, 1.5}, {8.5, 1.5}, {11.5, 4.5}, {11.5, 7.0}}));
    painter.drawPolyline(QPolygonF({{8.5, 1.5}, {8.5, 4.5}, {11.5, 4.5}}));
    for (const qreal y : {6.5, 9.0})
        painter.drawLine(QPointF(4.5, y), QPointF(8.0, y));
    painter.drawLine(QPointF(4.5, 11.5), QPointF(6.5, 11.5));

    // The magnifier over its lower corner.
    painter.drawEllipse(QPointF(10.5, 10.5), 2.6, 2.6);
    pen.setWidthF(1.8);
    pen.setCapStyle(Qt::RoundCap);
    // The painter holds a copy of the pen, so the changed width and cap count only once it is set
    // again.
    painter.setPen(pen);
    painter.drawLine(QPointF(12.4, 12.4), QPointF(14.6, 14.6));
    return pixmap;
}

// Draws each size and mode when first asked for it: a tool bar wants one.
class Engine : public QIconEngine
{
public:
    Engine(const QColor &ink, const QColor &disabledInk) : ink(ink), disabledInk(disabledInk) { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        // Every mode but Disabled shares an entry: 24x24 gives "24x24/1" when disabled, otherwise
        // "24x24/0".
        const QString key = QStringLiteral("%1x%2/%3")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(mode == QIcon::Disabled);
        auto known = pixmaps.constFind(key);
        if (known == pixmaps.constEnd())
            known = pixmaps.insert(key, drawn(size, mode == QIcon::Disabled ? disabledInk : ink));
        return *known;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    // The copy starts with an empty cache and draws again on demand.
    QIconEngine *clone() const override { return new Engine(ink, disabledInk); }

    void virtual_hook(int id, void *data) override
    {
        // The answer goes back through `data`, which points to a bool for this hook.
        if (id == IsNullHook)
            *static_cast<bool *>(data) = false;
        else
            QIconEngine::virtual_hook(id, data);
    }

private:
    QColor ink;
    QColor disabledInk;
    QHash<QString, QPixmap> pixmaps;
};

} // namespace

QIcon drawnPreviewIcon(const QPalette &palette)
{
    // The QIcon takes ownership of the engine. The colours are copied, so a later palette change
    // needs a new icon.
    return QIcon(new Engine(palette.color(QPalette::Active, QPalette::WindowText),
        palette.color(QPalette::Disabled, QPalette::WindowText)));
}
