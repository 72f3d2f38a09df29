// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the Info window's picture (300 x 209), the window icon (64 x 63) and the desktop icons
// (48 to 256 pixels square) from shapes alone, so the program carries no picture taken from
// elsewhere. Everything is fixed (the stars come from a fixed sequence), so drawing again gives
// the same files.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// A small fixed pseudo-random sequence for the star field.
class Sequence {
public:
    int Next(int bound) {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state >> 16) % static_cast<unsigned>(bound));
    }

private:
    unsigned m_state = 20181202u;
};

// A cube satellite seen at a slant: the body, two deployed solar wings and a whip antenna.
// `scale` 1 gives a body about 40 pixels wide.
void DrawSatellite(QPainter& p, QPointF centre, qreal scale, qreal angle) {
    p.save();
    p.translate(centre);
    p.rotate(angle);
    p.scale(scale, scale);

    // Solar wings: dark blue cells in a light frame, on struts from the body.
    p.setPen(QPen(QColor(200, 200, 210), 1.5));
    p.drawLine(QPointF(-20, 0), QPointF(-30, 0));
    p.drawLine(QPointF(20, 0), QPointF(30, 0));
    for (const qreal left : {-96.0, 30.0}) {
        const QRectF wing(left, -14, 66, 28);
        QLinearGradient cells(wing.topLeft(), wing.bottomRight());
        cells.setColorAt(0, QColor(40, 70, 150));
        cells.setColorAt(0.5, QColor(80, 120, 210));
        cells.setColorAt(1, QColor(25, 45, 110));
        p.setBrush(cells);
        p.setPen(QPen(QColor(190, 190, 200), 1.5));
        p.drawRect(wing);
        p.setPen(QPen(QColor(150, 160, 190, 160), 0.8));
        for (int i = 1; i < 6; ++i) {
            const qreal x = wing.left() + i * wing.width() / 6;
            p.drawLine(QPointF(x, wing.top()), QPointF(x, wing.bottom()));
        }
        p.drawLine(QPointF(wing.left(), 0), QPointF(wing.right(), 0));
    }

    // The body: a lit face and a shaded side.
    QPainterPath side;
    side.moveTo(20, -20);
    side.lineTo(28, -26);
    side.lineTo(28, 14);
    side.lineTo(20, 20);
    side.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 110, 80));
    p.drawPath(side);
    QPainterPath top;
    top.moveTo(-20, -20);
    top.lineTo(-12, -26);
    top.lineTo(28, -26);
    top.lineTo(20, -20);
    top.closeSubpath();
    p.setBrush(QColor(230, 210, 150));
    p.drawPath(top);
    QLinearGradient foil(QPointF(-20, -20), QPointF(20, 20));
    foil.setColorAt(0, QColor(245, 215, 120));
    foil.setColorAt(1, QColor(190, 150, 60));
    p.setBrush(foil);
    p.drawRect(QRectF(-20, -20, 40, 40));
    p.setBrush(QColor(30, 30, 40));
    p.drawRect(QRectF(-8, -8, 16, 16));  // the camera's window
    p.setBrush(QColor(90, 140, 220));
    p.drawEllipse(QPointF(0, 0), 4, 4);

    // The whip antenna.
    p.setPen(QPen(QColor(225, 225, 225), 1.2));
    p.drawLine(QPointF(-16, 20), QPointF(-40, 62));
    p.restore();
}

QImage InfoPicture() {
    QImage image(300, 209, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 209);
    sky.setColorAt(0, QColor(2, 3, 12));
    sky.setColorAt(1, QColor(10, 18, 45));
    p.fillRect(image.rect(), sky);

    Sequence random;
    for (int i = 0; i < 90; ++i) {
        const int x = random.Next(300);
        const int y = random.Next(150);
        const int bright = 120 + random.Next(136);
        p.setPen(QColor(bright, bright, std::min(255, bright + 20)));
        p.drawPoint(x, y);
    }

    // The Earth's limb: a large disc below the picture with a thin glowing atmosphere.
    const QPointF earth(60, 820);
    QRadialGradient glow(earth, 690);
    glow.setColorAt(0.90, QColor(90, 160, 255, 200));
    glow.setColorAt(0.95, QColor(60, 120, 230, 90));
    glow.setColorAt(1.0, QColor(20, 40, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(earth, 690, 690);
    QRadialGradient ocean(QPointF(160, 200), 420);
    ocean.setColorAt(0, QColor(70, 130, 200));
    ocean.setColorAt(0.6, QColor(25, 70, 140));
    ocean.setColorAt(1, QColor(8, 25, 60));
    p.setBrush(ocean);
    p.drawEllipse(earth, 660, 660);

    // Cloud bands along the limb.
    p.setClipRegion(QRegion(QRect(0, 0, 300, 209)));
    p.setBrush(QColor(235, 240, 250, 110));
    for (int i = 0; i < 9; ++i) {
        const qreal x = 10 + i * 36 + random.Next(12);
        const qreal y = 190 - i * 2.5 + random.Next(10);
        p.drawEllipse(QPointF(x, y), 22 + random.Next(10), 4 + random.Next(3));
    }

    // The sun just over the limb, off the right edge.
    QRadialGradient sun(QPointF(292, 110), 60);
    sun.setColorAt(0, QColor(255, 255, 240, 255));
    sun.setColorAt(0.15, QColor(255, 240, 200, 200));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    p.setBrush(sun);
    p.drawEllipse(QPointF(292, 110), 60, 60);

    DrawSatellite(p, QPointF(140, 78), 1.0, -12);
    return image;
}

// The window icon's design, 64 x 63 units: a satellite over a ground station's radio waves.
void DrawWindowIcon(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, 63);
    back.setColorAt(0, QColor(20, 40, 90));
    back.setColorAt(1, QColor(5, 10, 30));
    p.fillRect(QRectF(0, 0, 64, 63), back);

    // Radio waves going down to a station in the lower right corner.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(120, 230, 140), 2.0));
        const qreal r = 8 + i * 7;
        p.drawArc(QRectF(54 - r, 53 - r, 2 * r, 2 * r), 100 * 16, 70 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 230, 140));
    p.drawEllipse(QPointF(54, 53), 3.5, 3.5);

    DrawSatellite(p, QPointF(30, 24), 0.42, -20);
}

QImage WindowIcon() {
    QImage image(64, 63, QImage::Format_RGB888);
    QPainter p(&image);
    DrawWindowIcon(p);
    return image;
}

// The desktop icon: the window icon's design on a square of size pixels, drawn at that size
// rather than scaled from the small picture, so the large sizes stay sharp.
QImage DesktopIcon(int size) {
    QImage image(size, size, QImage::Format_RGB888);
    QPainter p(&image);
    p.scale(size / 64.0, size / 63.0);
    DrawWindowIcon(p);
    return image;
}

bool Save(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: draw-pictures IMAGE_DIRECTORY ICON_DIRECTORY\n");
        return 2;
    }
    const QDir images(QString::fromLocal8Bit(argv[1]));
    const QDir icons(QString::fromLocal8Bit(argv[2]));
    bool ok = Save(InfoPicture(), images.filePath("info_picture.png")) &&
              Save(WindowIcon(), images.filePath("window_icon.png"));
    for (const int size : {48, 64, 128, 256}) {
        ok = ok && Save(DesktopIcon(size), icons.filePath(QString("keldar-%1.png").arg(size)));
    }
    return ok ? 0 : 1;
}
