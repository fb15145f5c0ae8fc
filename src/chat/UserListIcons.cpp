/*
 * Paints a set of small pictures in code and hands them out by number, counted from 1. The first
 * call of image paints them all through Draw and keeps them, so that later calls only look one up.
 * Draw chooses between badges, which are plates with text in a built-in pixel font, symbols made
 * of smooth shapes, and rows of bars; each starts from the transparent picture made by Blank. For
 * badges, textWidth measures and drawLetters paints, so the two must agree on spacing and on
 * skipping characters the font lacks.
 */
#include "chat/UserListIcons.h"

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <utility>

namespace UserListIcons {
namespace {

// A pixel font five rows high; '#' is a lit pixel. Glyphs differ in width.
struct Glyph {
    char character;
    // The rows of one glyph must be equally long: glyphWidth measures the first, while drawLetters
    // walks each to its end.
    std::array<const char*, 5> rows;
};

// K, M, Q, U and V, digits and lower case are not here and would silently vanish from a badge's
// text, so a new badge may need a new glyph.
constexpr Glyph Font[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".###", "#...", "#.##", "#..#", ".###"}},
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"#", "#", "#", "#", "#"}},
    {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'W', {"#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'.', {".", ".", ".", ".", "#"}},
    {' ', {".", ".", ".", ".", "."}},
};

constexpr int GlyphHeight = 5;

const Glyph* findGlyph(char c) {
    for (const Glyph& glyph : Font) {
        if (glyph.character == c)
            return &glyph;
    }
    return nullptr;
}

int glyphWidth(const Glyph& glyph) {
    return static_cast<int>(qstrlen(glyph.rows[0]));
}

// Width of a text in the pixel font at scale 1, one blank column between glyphs.
int textWidth(const char* text) {
    int width = 0;
    for (const char* c = text; *c; ++c) {
        // The blank column goes before each glyph but the first, so none trails: "CHAT" is 4 * 3 +
        // 3 = 15 wide and "II" is 3.
        if (const Glyph* glyph = findGlyph(*c))
            width += glyphWidth(*glyph) + (width > 0 ? 1 : 0);
    }
    return width;
}

void drawLetters(QPainter& painter, const char* text, int x, int y, int scale, const QColor& colour) {
    for (const char* c = text; *c; ++c) {
        const Glyph* glyph = findGlyph(*c);
        if (!glyph)
            continue;
        for (int row = 0; row < GlyphHeight; ++row) {
            for (int column = 0; glyph->rows[row][column]; ++column) {
                if (glyph->rows[row][column] == '#')
                    painter.fillRect(x + column * scale, y + row * scale, scale, scale, colour);
            }
        }
        // Moves past the glyph and one blank column, both scaled, which matches the spacing
        // textWidth counts and keeps the text centred.
        x += (glyphWidth(*glyph) + 1) * scale;
    }
}

struct Line {
    const char* text;
    QRgb colour;
};

// A product badge: a filled plate with rounded corners and an outline, and one or two lines of text
// centred on it. A single short line is drawn twice as large when it fits.
struct Badge {
    QRgb fill;
    QRgb outline;
    QList<Line> lines;
};

QImage Blank() {
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be filled before anything is painted on
    // it.
    image.fill(Qt::transparent);
    return image;
}

QImage drawBadge(const Badge& badge) {
    QImage image = Blank();
    QPainter painter(&image);
    const int lineCount = static_cast<int>(badge.lines.size());
    // Two lines of text fill the height, so those badges carry their outline colour on the sides only.
    const int rim = lineCount > 1 ? 0 : 1;
    painter.fillRect(0, 0, Width, Height, QColor(badge.outline));
    painter.fillRect(1, rim, Width - 2, Height - 2 * rim, QColor(badge.fill));
    // The painter is ended first, as setPixel changes the image directly. A transparent fillRect
    // would not clear the corners: blended over the outline, it changes nothing.
    painter.end();
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(Width - 1, 0), QPoint(0, Height - 1), QPoint(Width - 1, Height - 1)})
        image.setPixel(corner, qRgba(0, 0, 0, 0));

    painter.begin(&image);
    const int room = Width - 4;
    int scale = 1;
    // The doubled line must leave two pixels free on each side: "CHAT" then needs 30 columns and
    // 10 rows, plus 4 of each for the margins.
    if (lineCount == 1 && textWidth(badge.lines[0].text) * 2 <= room && GlyphHeight * 2 <= Height - 4)
        scale = 2;
    const int gap = 2;
    // Two lines take 2 * 5 + 2 = 12 rows; a single one takes 5, or 10 when doubled.
    const int blockHeight = lineCount * GlyphHeight * scale + (lineCount - 1) * gap;
    // Adding 1 before halving puts an odd leftover row above the text: 9 free rows become 5 above
    // and 4 below.
    int y = (Height - blockHeight + 1) / 2;
    for (const Line& line : badge.lines) {
        const int x = (Width - textWidth(line.text) * scale + 1) / 2;
        drawLetters(painter, line.text, x, y, scale, QColor(line.colour));
        y += GlyphHeight * scale + gap;
    }
    return image;
}

// A symbol picture: transparent, drawn with smooth shapes in the middle of the picture.
template <typename Draw> QImage drawSymbol(Draw draw) {
    // The symbols give fixed pixel coordinates, so a change to Width or Height means moving their
    // shapes too.
    QImage image = Blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

QImage drawGavel() {
    return drawSymbol([](QPainter& p) {
        // The block it strikes.
        p.fillRect(QRectF(15.5, 11, 9, 2.5), QColor(0xB0, 0xB0, 0xB0));
        // The handle, from the head down to the left.
        p.setPen(QPen(QColor(0xC0, 0x80, 0x40), 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14.5, 6.5), QPointF(5.5, 12));
        // The head, tilted along the handle's normal.
        p.translate(16.5, 5.5);
        // The origin now lies at the head's centre, so the head turns about itself. The handle
        // runs 9 across and 5.5 down, a slope of about 31 degrees; the negative angle turns
        // counterclockwise and sets the head's long side square to the handle.
        p.rotate(-31.0);
        p.setPen(QPen(QColor(0x60, 0x38, 0x10), 1.0));
        p.setBrush(QColor(0xE8, 0xB0, 0x50));
        p.drawRoundedRect(QRectF(-2.5, -5.0, 5.0, 10.0), 1.2, 1.2);
    });
}

QImage drawMegaphone() {
    return drawSymbol([](QPainter& p) {
        const QColor body(0xF0, 0xF0, 0xF0);
        // Mouthpiece and the widening horn.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(QRectF(6, 5.5, 3, 3));
        p.setBrush(body);
        p.drawPolygon(QPolygonF({QPointF(9, 5), QPointF(17, 1.5), QPointF(17, 12.5), QPointF(9, 9)}));
        // Handle.
        p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1.5));
        p.drawLine(QPointF(11, 9), QPointF(11, 12.5));
        // Sound leaving the horn.
        p.setPen(QPen(QColor(0xFF, 0xD0, 0x30), 1.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, counterclockwise from three o'clock: starting at
        // -60 and spanning 120 gives the right-hand part of the ellipse, up to +60.
        p.drawArc(QRectF(15, 3.5, 5, 7), -60 * 16, 120 * 16);
        p.drawArc(QRectF(15, 1, 9, 12), -60 * 16, 120 * 16);
    });
}

QImage drawRedX() {
    return drawSymbol([](QPainter& p) {
        // A dark rim under the red strokes keeps the X visible on any background.
        const std::pair<qreal, QColor> strokes[] = {{4.2, QColor(0x50, 0, 0)},
                                                    {2.6, QColor(0xFF, 0x20, 0x20)}};
        // Both dark strokes come before either red one, so no dark edge cuts through the red where
        // they cross. Widths of 4.2 and 2.6 leave a rim of 0.8 on each side.
        for (const auto& [width, colour] : strokes) {
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9.5, 2.5), QPointF(18.5, 11.5));
            p.drawLine(QPointF(18.5, 2.5), QPointF(9.5, 11.5));
        }
    });
}

QImage drawPlug() {
    return drawSymbol([](QPainter& p) {
        const QColor blue(0x40, 0x70, 0xFF);
        // Cord coming in from the left.
        QPainterPath cord(QPointF(2, 10));
        // The cord ends at x = 11, half a pixel inside the body, which is painted over it, so no
        // gap shows.
        cord.cubicTo(QPointF(6, 12.5), QPointF(7, 7), QPointF(11, 7));
        p.setPen(QPen(blue, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(cord);
        // Body and the two pins.
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawRoundedRect(QRectF(10.5, 3, 8, 8), 2, 2);
        p.setBrush(QColor(0xD0, 0xD0, 0xD0));
        // The pins start where the body ends, at 10.5 + 8 = 18.5, and lie 0.9 above and below its
        // middle at y = 7.
        p.drawRect(QRectF(18.5, 4.5, 5, 1.6));
        p.drawRect(QRectF(18.5, 7.9, 5, 1.6));
    });
}

// `strokes` rising bars out of six, coloured from green to red as they rise.
QImage drawLagBars(int strokes) {
    QImage image = Blank();
    QPainter painter(&image);
    const QRgb colours[6] = {qRgb(0x20, 0xE0, 0x20), qRgb(0x20, 0xE0, 0x20), qRgb(0xF0, 0xE0, 0x20),
                             qRgb(0xF0, 0xE0, 0x20), qRgb(0xFF, 0x40, 0x20), qRgb(0xFF, 0x40, 0x20)};
    // Six bars of 2 and five gaps of 2 make 22 columns, centred; each bar starts 4 after the one
    // before.
    const int left = (Width - (6 * 2 + 5 * 2)) / 2;
    for (int bar = 0; bar < 6; ++bar) {
        const int height = 4 + bar * 2;
        const QRectF rect(left + bar * 4, Height - 1 - height, 2, height);
        // Unlit bars are painted grey instead of left out, so the full scale stays visible.
        painter.fillRect(rect, bar < strokes ? QColor(colours[bar]) : QColor(0x40, 0x40, 0x40));
    }
    return image;
}

QImage Draw(int number) {
    switch (number) {
    case Blizzard:
        return drawBadge({qRgb(0x10, 0x30, 0xA0),
                          qRgb(0x70, 0xA0, 0xFF),
                          {{"BLIZ", qRgb(0xFF, 0xFF, 0xFF)}, {"ZARD", qRgb(0xFF, 0xFF, 0xFF)}}});
    case Chat:
        return drawBadge(
            {qRgb(0x38, 0x38, 0x38), qRgb(0xB0, 0xB0, 0xB0), {{"CHAT", qRgb(0xFF, 0xFF, 0xFF)}}});
    case DiabloExpansion:
        return drawBadge({qRgb(0x30, 0x10, 0x50),
                          qRgb(0xD0, 0xA0, 0x40),
                          {{"DIABLO", qRgb(0xFF, 0xD0, 0x60)}, {"EXP", qRgb(0xFF, 0xFF, 0xFF)}}});
    case DiabloII:
        return drawBadge({qRgb(0x48, 0x00, 0x00),
                          qRgb(0xD0, 0x30, 0x20),
                          {{"DIABLO", qRgb(0xFF, 0xC8, 0x90)}, {"II", qRgb(0xFF, 0xFF, 0xFF)}}});
    case Diablo:
        return drawBadge(
            {qRgb(0x20, 0x00, 0x00), qRgb(0x90, 0x20, 0x20), {{"DIABLO", qRgb(0xFF, 0x50, 0x40)}}});
    case Gavel:
        return drawGavel();
    case StarcraftJapan:
        return drawBadge({qRgb(0x10, 0x20, 0x48),
                          qRgb(0x50, 0x90, 0xD0),
                          {{"SC", qRgb(0xFF, 0xFF, 0xFF)}, {"JAPAN", qRgb(0xFF, 0x60, 0x60)}}});
    case Starcraft:
        return drawBadge(
            {qRgb(0x10, 0x20, 0x48), qRgb(0x50, 0x90, 0xD0), {{"S.C.", qRgb(0xC0, 0xE0, 0xFF)}}});
    case Megaphone:
        return drawMegaphone();
    case Squelched:
        return drawRedX();
    case BroodWar:
        return drawBadge(
            {qRgb(0x40, 0x08, 0x20), qRgb(0xD0, 0x50, 0x70), {{"STARX", qRgb(0xFF, 0xE0, 0xE8)}}});
    case StarcraftShareware:
        return drawBadge(
            {qRgb(0x10, 0x30, 0x30), qRgb(0x60, 0xB0, 0xB0), {{"SWARE", qRgb(0xE0, 0xFF, 0xFF)}}});
    case WarcraftII:
        return drawBadge(
            {qRgb(0x40, 0x20, 0x00), qRgb(0xD0, 0x90, 0x20), {{"WAR II", qRgb(0xFF, 0xC8, 0x40)}}});
    case WarcraftIII:
        return drawBadge(
            {qRgb(0x10, 0x30, 0x10), qRgb(0x70, 0xD0, 0x50), {{"WAR III", qRgb(0xD0, 0xFF, 0xB0)}}});
    case Plug:
        return drawPlug();
    case GFPlayer:
        return drawBadge({qRgb(0x38, 0x28, 0x00),
                          qRgb(0xFF, 0xD0, 0x40),
                          {{"GF", qRgb(0xFF, 0xD0, 0x40)}, {"PLAYER", qRgb(0xFF, 0xFF, 0xFF)}}});
    default:
        // Any number without a case above becomes lag bars: LagBars1 gives one lit bar, the number
        // after it two. A new picture needs its own case, or it shows as bars.
        return drawLagBars(number - LagBars1 + 1);
    }
}

} // namespace

QImage image(int number) {
    // Painted on the first call; the language runs this initialiser once even when several threads
    // arrive together.
    static const std::array<QImage, Count> pictures = [] {
        std::array<QImage, Count> all;
        for (int n = 1; n <= Count; ++n)
            all[n - 1] = Draw(n);
        return all;
    }();
    // A number outside 1 to Count gives a null image, which a caller can tell by isNull.
    if (number < 1 || number > Count)
        return QImage();
    return pictures[number - 1];
}

} // namespace UserListIcons
