#include "IconArt.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The drawing is made on a 100 x 100 grid and scaled to the size asked for.
constexpr qreal Grid = 100;

const QColor SkyLight(0xe4, 0xf0, 0xfb);
const QColor SkyDark(0x7f, 0xaa, 0xd6);
const QColor BadgeRim(0x24, 0x3b, 0x5c);
const QColor Rufous(0xc8, 0x62, 0x24);
const QColor RufousDark(0x5c, 0x2a, 0x0c);
const QColor WingTip(0x3a, 0x2a, 0x22);
const QColor Slate(0x70, 0x86, 0xa3);

// One wing from the shoulder out to a pointed tip, for the left side; the right wing is its mirror.
QPainterPath leftWing() {
    QPainterPath wing;
    wing.moveTo(50, 40);
    wing.cubicTo(40, 28, 24, 22, 7, 26);  // leading edge to the tip
    wing.cubicTo(20, 32, 32, 42, 46, 56); // trailing edge back to the body
    wing.closeSubpath();
    return wing;
}

QPainterPath mirrored(const QPainterPath& path) {
    QTransform flip;
    flip.translate(Grid, 0);
    flip.scale(-1, 1);
    return flip.map(path);
}

void drawBadge(QPainter& painter) {
    QRadialGradient sky(QPointF(40, 35), 60);
    sky.setColorAt(0, SkyLight);
    sky.setColorAt(1, SkyDark);
    painter.setBrush(sky);
    painter.setPen(QPen(BadgeRim, 4));
    painter.drawEllipse(QRectF(3, 3, Grid - 6, Grid - 6));
}

void drawKestrel(QPainter& painter) {
    const QPen outline(RufousDark, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // Wings, with dark tips.
    for (const QPainterPath& wing : {leftWing(), mirrored(leftWing())}) {
        painter.setPen(outline);
        painter.setBrush(Rufous);
        painter.drawPath(wing);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(WingTip);
    QPainterPath tip;
    tip.moveTo(7, 26);
    tip.cubicTo(13, 24, 19, 24, 24, 25);
    tip.cubicTo(20, 29, 17, 30, 15, 30);
    tip.closeSubpath();
    painter.drawPath(tip);
    painter.drawPath(mirrored(tip));

    // Fanned tail with a dark band at its end.
    QPainterPath tail;
    tail.moveTo(46, 60);
    tail.lineTo(54, 60);
    tail.lineTo(60, 85);
    tail.quadTo(50, 89, 40, 85);
    tail.closeSubpath();
    painter.setPen(outline);
    painter.setBrush(Slate);
    painter.drawPath(tail);
    painter.setPen(QPen(WingTip, 3.5));
    painter.drawLine(QPointF(42, 81), QPointF(58, 81));

    // Body and head.
    painter.setPen(outline);
    painter.setBrush(Rufous);
    painter.drawEllipse(QRectF(42, 34, 16, 30));
    painter.setBrush(Slate);
    painter.drawEllipse(QRectF(42.5, 22, 15, 15));
    // Eye and hooked beak.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(46, 26.5, 3.2, 3.2));
    painter.drawEllipse(QRectF(50.8, 26.5, 3.2, 3.2));
    painter.setBrush(QColor(0xf2, 0xc1, 0x3d));
    QPainterPath beak;
    beak.moveTo(47.5, 32);
    beak.lineTo(52.5, 32);
    beak.lineTo(50, 37);
    beak.closeSubpath();
    painter.drawPath(beak);
}

} // namespace

namespace IconArt {

QImage draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size <= 0)
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / Grid, size / Grid);
    drawBadge(painter);
    drawKestrel(painter);
    return image;
}

} // namespace IconArt
