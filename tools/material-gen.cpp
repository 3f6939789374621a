// Draws the program's own small material albums into data/illust and
// data/stamp: illustrations, backgrounds and stamps as PNG files, the index
// files that name the albums and each album's thumbnail cache.
//   material-gen [data folder]     (default: the source tree's data/)
#include "browser/AlbumInfo.h"
#include "platform/Codepage.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

using Drawer = std::function<void(QPainter &, const QRectF &)>;

// Paints a fixed set of pictures in code and stores them as album folders. Illustrations,
// Backgrounds and Stamps return tables of albums, in which a picture pairs a file name with a
// drawing function; shapes such as Star, Heart and Flower are shared helpers for these functions.
// WriteAlbums works through a table: it paints and saves the pictures, collects their thumbnails,
// writes one cache per folder and finally the index that names the albums. main does this for
// three index files and stops at the first failure.
struct Picture {
    const char *file;
    Drawer draw;
    bool opaque = false; // backgrounds fill the whole picture
};

// The names are UTF-8 here and become code page 932 in the index. name2 may be null, which gives
// an empty field. folder is written with backslashes, the form that goes into the index.
struct Album {
    const char *name1, *name2, *folder;
    std::vector<Picture> pictures;
};

// The corners alternate between radius r and r * inner, so a star of 5 points has 10 corners, 36
// degrees apart. The start angle of -90 degrees puts the first tip straight up, because y grows
// downwards.
QPainterPath Star(QPointF c, double r, int points = 5, double inner = 0.45)
{
    QPainterPath p;
    for (int i = 0; i < 2 * points; ++i) {
        const double a = -M_PI / 2 + i * M_PI / points;
        const double rr = i % 2 ? r * inner : r;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        i ? p.lineTo(pt) : p.moveTo(pt);
    }
    p.closeSubpath();
    return p;
}

// Two mirrored curves join the bottom tip at 0.9 of the height to the notch at 0.25, first up the
// left side, then down the right. The control points reach outside r, but the outline itself stays
// within it.
QPainterPath Heart(const QRectF &r)
{
    QPainterPath p;
    const double w = r.width(), h = r.height(), x = r.left(), y = r.top();
    p.moveTo(x + w / 2, y + h * 0.9);
    p.cubicTo(x - w * 0.1, y + h * 0.45, x + w * 0.15, y - h * 0.05, x + w / 2, y + h * 0.25);
    p.cubicTo(x + w * 0.85, y - h * 0.05, x + w * 1.1, y + h * 0.45, x + w / 2, y + h * 0.9);
    return p;
}

// Draws one upright petal repeatedly while turning the painter about the centre, 72 degrees a step
// for five petals. The size follows from the width alone: on a 240 pixel picture rad is 91.2.
void Flower(QPainter &p, const QRectF &r, QColor petal, int petals)
{
    const QPointF c = r.center();
    const double rad = r.width() * 0.38;
    p.setPen(QPen(petal.darker(140), 3));
    p.setBrush(petal);
    for (int i = 0; i < petals; ++i) {
        // Without save and restore the moves would add up, and the second petal would already
        // start from a shifted centre.
        p.save();
        p.translate(c);
        p.rotate(360.0 * i / petals);
        // The petal ends a tenth of rad short of the centre. The disc of a quarter rad, drawn
        // last, covers these inner ends.
        p.drawEllipse(QRectF(-rad * 0.28, -rad, rad * 0.56, rad * 0.9));
        p.restore();
    }
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(c, rad * 0.25, rad * 0.25);
}

// Six equal arms, 60 degrees apart, are drawn pointing up in a turned painter. The round caps
// close the joints at the centre and at the branches.
void Snow(QPainter &p, const QRectF &r)
{
    const QPointF c = r.center();
    const double rad = r.width() * 0.4;
    p.setPen(QPen(QColor(70, 140, 220), 8, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 6; ++i) {
        p.save();
        p.translate(c);
        p.rotate(60.0 * i);
        p.drawLine(QPointF(0, 0), QPointF(0, -rad));
        // With rad 96 on a 240 pixel picture, a branch leaves the arm 57.6 from the centre and
        // ends 81.6 up and 24 to the side.
        p.drawLine(QPointF(0, -rad * 0.6), QPointF(rad * 0.25, -rad * 0.85));
        p.drawLine(QPointF(0, -rad * 0.6), QPointF(-rad * 0.25, -rad * 0.85));
        p.restore();
    }
}

void Gradient(QPainter &p, const QRectF &r, QColor a, QColor b, bool radial)
{
    if (radial) {
        // The radius of 0.7 of the width nearly reaches the corners of a square: 168 against 169.7
        // on 240 pixels. The colour b is thus met just before the corner.
        QRadialGradient g(r.center(), r.width() * 0.7);
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        p.fillRect(r, g);
    } else {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        p.fillRect(r, g);
    }
}

void Dots(QPainter &p, const QRectF &r, QColor ground, QColor dot)
{
    p.fillRect(r, ground);
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    // Rows lie at y 12, 44, 76 and so on. int(y) / 32 numbers them 0, 1, 2, and odd rows start at
    // x 28 instead of 12, which shifts them by half a step of 32.
    for (double y = 12; y < r.height(); y += 32)
        for (double x = (int(y) / 32 % 2) ? 28 : 12; x < r.width(); x += 32)
            p.drawEllipse(QPointF(x, y), 7, 7);
}

// A seal: a ring with a mark inside, in one ink colour.
void Seal(QPainter &p, const QRectF &r, QColor ink, const std::function<void(QPainter &, const QRectF &)> &mark)
{
    p.setPen(QPen(ink, 10));
    p.setBrush(Qt::NoBrush);
    // The pen is 10 wide and centred on an outline inset by 10, so the ink lies between 5 and 15
    // pixels from the edge and is not cut off.
    p.drawEllipse(r.adjusted(10, 10, -10, -10));
    // Marks are meant to be solid shapes, so they start with the ink as brush and no pen. One made
    // of lines has to set its own pen.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // On a 240 pixel picture the mark gets a box of 140 by 140 in the middle of the ring.
    mark(p, r.adjusted(50, 50, -50, -50));
}

// Several of these drawings mix shares of r with fixed pixel offsets, which fit the 240 by 240
// picture that WriteAlbums hands them. Another picture size would pull their pieces apart.
std::vector<Album> Illustrations()
{
    // Captured by value below, because the drawing functions run after this function has returned
    // and a reference would dangle.
    const QColor ink(40, 40, 40);
    return {
        {"季節", "春", "kisetsu\\haru",
         {{"sakura.png", [](QPainter &p, const QRectF &r) { Flower(p, r, QColor(250, 180, 200), 5); }},
          {"tulip.png",
           [](QPainter &p, const QRectF &r) {
               // The stem comes first so that the cup covers its upper end: the stem starts at y
               // 120 and the cup reaches down to 138.
               p.setPen(QPen(QColor(60, 150, 60), 8));
               p.drawLine(QPointF(r.center().x(), r.center().y()), QPointF(r.center().x(), r.bottom() - 10));
               p.setPen(Qt::NoPen);
               p.setBrush(QColor(230, 60, 60));
               QPainterPath cup;
               const QRectF b(r.left() + r.width() * 0.3, r.top() + 30, r.width() * 0.4, r.height() * 0.45);
               // Three tips with two dips between them form the upper edge, a quarter of the cup
               // deep. The two curves then meet at the bottom centre, with the lower corners as
               // control points, which rounds the cup.
               cup.moveTo(b.left(), b.top());
               cup.lineTo(b.left() + b.width() / 4, b.top() + b.height() * 0.25);
               cup.lineTo(b.center().x(), b.top());
               cup.lineTo(b.right() - b.width() / 4, b.top() + b.height() * 0.25);
               cup.lineTo(b.right(), b.top());
               cup.quadTo(b.right(), b.bottom(), b.center().x(), b.bottom());
               cup.quadTo(b.left(), b.bottom(), b.left(), b.top());
               p.drawPath(cup);
           }},
          {"nanohana.png", [](QPainter &p, const QRectF &r) { Flower(p, r, QColor(250, 220, 60), 4); }}}},
        {"季節", "冬", "kisetsu\\fuyu",
         {{"yuki.png", [](QPainter &p, const QRectF &r) { Snow(p, r); }},
          {"yukidaruma.png",
           [](QPainter &p, const QRectF &r) {
               p.setPen(QPen(QColor(120, 150, 200), 4));
               p.setBrush(Qt::white);
               // The body spans y 110 to 230 and the head 28 to 112, so they overlap by 2 pixels.
               // The head is painted second and lies on top.
               p.drawEllipse(QPointF(r.center().x(), r.bottom() - 70), 60, 60);
               p.drawEllipse(QPointF(r.center().x(), r.top() + 70), 42, 42);
               p.setBrush(QColor(40, 40, 40));
               p.drawEllipse(QPointF(r.center().x() - 14, r.top() + 62), 5, 5);
               p.drawEllipse(QPointF(r.center().x() + 14, r.top() + 62), 5, 5);
               p.setBrush(QColor(240, 130, 30));
               p.drawEllipse(QPointF(r.center().x(), r.top() + 78), 6, 6);
           }}}},
        {"記号", nullptr, "kigou",
         {{"hoshi.png",
           [](QPainter &p, const QRectF &r) {
               p.setPen(QPen(QColor(200, 150, 0), 4));
               p.setBrush(QColor(255, 210, 40));
               p.drawPath(Star(r.center(), r.width() * 0.42));
           }},
          {"heart.png",
           [](QPainter &p, const QRectF &r) {
               p.setPen(QPen(QColor(160, 20, 60), 4));
               p.setBrush(QColor(230, 60, 100));
               p.drawPath(Heart(r.adjusted(20, 20, -20, -20)));
           }},
          {"onpu.png", [ink](QPainter &p, const QRectF &r) {
               p.setPen(Qt::NoPen);
               p.setBrush(ink);
               // The head of the note spans x 50 to 110. The stem takes x 100 to 110 and ends at y
               // 180, inside the head, so the right edges meet without a gap. The flag starts from
               // that same edge.
               p.drawEllipse(QRectF(r.left() + 50, r.bottom() - 80, 60, 44));
               p.fillRect(QRectF(r.left() + 100, r.top() + 30, 10, r.height() - 90), ink);
               QPainterPath flag;
               flag.moveTo(r.left() + 110, r.top() + 30);
               flag.cubicTo(r.left() + 150, r.top() + 60, r.left() + 190, r.top() + 80, r.left() + 160, r.top() + 130);
               flag.lineTo(r.left() + 110, r.top() + 70);
               p.drawPath(flag);
           }}}},
    };
}

// The closing true in the entries marks the pictures as opaque, which gives them a format without
// alpha both as file and as thumbnail.
std::vector<Album> Backgrounds()
{
    return {{"背景", nullptr, "haikei",
             {{"sora.png", [](QPainter &p, const QRectF &r) { Gradient(p, r, QColor(120, 180, 250), Qt::white, false); }, true},
              {"yuuhi.png", [](QPainter &p, const QRectF &r) { Gradient(p, r, QColor(250, 200, 90), QColor(200, 60, 80), true); }, true},
              {"mizutama.png", [](QPainter &p, const QRectF &r) { Dots(p, r, QColor(255, 245, 230), QColor(240, 150, 150)); }, true}}}};
}

std::vector<Album> Stamps()
{
    const QColor red(200, 30, 40), blue(30, 70, 170);
    return {{"スタンプ", "マーク", "mark",
             {{"maru.png", [red](QPainter &p, const QRectF &r) { Seal(p, r, red, [](QPainter &q, const QRectF &b) { q.drawEllipse(b.adjusted(20, 20, -20, -20)); }); }},
              {"hoshi.png", [blue](QPainter &p, const QRectF &r) { Seal(p, r, blue, [](QPainter &q, const QRectF &b) { q.drawPath(Star(b.center(), b.width() / 2)); }); }},
              {"heart.png", [red](QPainter &p, const QRectF &r) { Seal(p, r, red, [](QPainter &q, const QRectF &b) { q.drawPath(Heart(b)); }); }},
              {"check.png", [blue](QPainter &p, const QRectF &r) {
                   Seal(p, r, blue, [blue](QPainter &q, const QRectF &b) {
                       // Seal hands over the painter without a pen and with a filling brush. A
                       // tick is an open line, so it needs a pen of its own and no fill.
                       q.setPen(QPen(blue, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                       q.setBrush(Qt::NoBrush);
                       q.drawPolyline(QPolygonF({QPointF(b.left(), b.center().y()), QPointF(b.center().x() - 10, b.bottom() - 10), QPointF(b.right(), b.top())}));
                   });
               }}}}};
}

// Text that has no code page 932 form comes back empty, so the index gets a blank field and no
// error.
QByteArray Sjis(const char *utf8)
{
    return QByteArray::fromStdString(codepage::fromUtf8(utf8).value_or(std::string()));
}

// Comparing the count makes a short write fail like a file that cannot be opened.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The index is written last, after the pictures and caches it refers to. An error on the way
// returns false at once, without a new index.
bool WriteAlbums(const QString &root, const char *indexName, AlbumIndexKind kind, const std::vector<Album> &albums)
{
    // The header text must split into at least three lines, since head[0] to head[2] are read
    // unchecked. The note about the material goes in between the second and third, and the lines
    // end in CR LF.
    const QList<QByteArray> head = AlbumIndexHeader(kind).split('\n');
    QByteArray index = head[0] + "\r\n" + head[1] + "\r\n" + Sjis(";  ベスク付属素材") + "\r\n" + head[2] + "\r\n";
    for (const Album &a : albums) {
        QString rel = QString::fromLatin1(a.folder);
        // The path on disk needs slashes, so "kisetsu\haru" becomes the nested folder
        // "kisetsu/haru". The index line below keeps the backslash.
        rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString dir = QDir(root).filePath(rel);
        QDir().mkpath(dir);
        std::vector<ThumbCacheEntry> entries;
        for (const Picture &pic : a.pictures) {
            QImage image(240, 240, pic.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, so it must be filled before painting.
            // Transparent ground keeps whatever the drawing leaves free see-through.
            image.fill(pic.opaque ? Qt::white : Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            pic.draw(p, QRectF(image.rect()));
            // Painting has to be finished before the image is saved and scaled.
            p.end();
            if (!image.save(QDir(dir).filePath(QLatin1String(pic.file)), "PNG"))
                return false;
            const QImage thumb = image.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // Images with alpha were painted with premultiplied colours; ARGB32 gives the
            // thumbnail block plain ones. The entry carries the same file name as the PNG.
            entries.push_back({pic.file, ThumbnailBlockFromImage(thumb.convertToFormat(
                                             pic.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32))});
        }
        if (!WriteFile(QDir(dir).filePath(QLatin1String(kThumbCacheName)), BuildThumbnailCache(entries)))
            return false;
        // The null second name of the third illustration album leaves its field empty:
        // "記号,,,kigou,0".
        index += Sjis(a.name1) + "," + (a.name2 ? Sjis(a.name2) : QByteArray()) + ",," + a.folder + ",0\r\n";
    }
    return WriteFile(QDir(root).filePath(QLatin1String(indexName)), index);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString data = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VESK_SOURCE_DIR "/data");
    const QString illust = QDir(data).filePath(QStringLiteral("illust"));
    const QString stamp = QDir(data).filePath(QStringLiteral("stamp"));
    // Illustrations and backgrounds share the folder illust, so they need different index names
    // and album folders. The || chain skips the remaining sets after a failure, though files
    // already written stay in place.
    if (!WriteAlbums(illust, "Illust.idx", AlbumIndexKind::Album, Illustrations()) ||
        !WriteAlbums(illust, "Back.idx", AlbumIndexKind::Album, Backgrounds()) ||
        !WriteAlbums(stamp, "Stamp.idx", AlbumIndexKind::Stamp, Stamps())) {
        std::fprintf(stderr, "material-gen: cannot write under %s\n", qPrintable(data));
        return 1;
    }
    std::printf("material-gen: albums written under %s\n", qPrintable(data));
    return 0;
}
