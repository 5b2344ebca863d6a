#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>

// Test pictures that look like a camera's: soft gradients, some edges,
// sensor noise, and an EXIF orientation tag.
namespace CameraJpeg {

// JPEG bytes of image with an APP1/EXIF segment holding one orientation
// entry (1 = as stored, 3 = 180°, 6 = 90° clockwise, 8 = 270°).
inline QByteArray withOrientation(const QImage &image, int orientation, int quality = 92)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    buffer.close();

    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01", 2);                         // one IFD entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // Orientation, SHORT, count 1
    tiff += char(0);
    tiff += char(orientation);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next IFD
    QByteArray app1("Exif\x00\x00", 6);
    app1 += tiff;
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = quint16(app1.size() + 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += app1;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A deterministic scene of w x h with noise of the given amplitude.
inline QImage scene(int w, int h, int noise = 6, quint32 seed = 7)
{
    QImage image(w, h, QImage::Format_RGB32);
    {
        QPainter p(&image);
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0, QColor(90, 140, 210));
        sky.setColorAt(0.55, QColor(200, 220, 240));
        sky.setColorAt(0.56, QColor(70, 110, 60));
        sky.setColorAt(1, QColor(120, 100, 70));
        p.fillRect(image.rect(), sky);
        QRandomGenerator shapes(seed);
        for (int i = 0; i < 60; ++i) {
            const QColor c(shapes.bounded(256), shapes.bounded(256), shapes.bounded(256));
            p.setBrush(c);
            p.setPen(QPen(c.darker(140), qMax(1, w / 1500)));
            const int x = shapes.bounded(w), y = shapes.bounded(h);
            const int rw = w / 40 + shapes.bounded(w / 8), rh = h / 40 + shapes.bounded(h / 8);
            if (i % 2)
                p.drawEllipse(x, y, rw, rh);
            else
                p.drawRect(x, y, rw, rh);
        }
    }
    if (noise > 0) {
        QRandomGenerator grain(seed * 31 + 1);
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const int n = int(grain.bounded(2 * noise + 1)) - noise;
                const QRgb px = line[x];
                line[x] = qRgb(qBound(0, qRed(px) + n, 255), qBound(0, qGreen(px) + n, 255),
                               qBound(0, qBlue(px) + n, 255));
            }
        }
    }
    return image;
}

} // namespace CameraJpeg
