#include "PhotoCompression.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>

PhotoCompression::PhotoCompression(QObject *parent) : QObject(parent) {}

void PhotoCompression::setParameters(const QString &sourcePath, const QVariant &value, qint64 byteLimit,
                                     const QString &outputPath, double scale)
{
    m_sourcePath = sourcePath;
    m_value = value;
    m_byteLimit = byteLimit;
    m_outputPath = outputPath;
    m_scale = scale;
}

void PhotoCompression::stopCompresssion()
{
    m_stopped = true;
}

QString PhotoCompression::temporaryFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/cache/temporary");
}

QSize PhotoCompression::fitBox(int w, int h, const QSize &target)
{
    const int W = target.width();
    const int H = target.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return QSize(w, h);
    if (w > W || h > H) {
        if (double(h) / w > double(H) / W)
            return QSize(int(double(w) * H / h), H);
        return QSize(W, int(double(h) * W / w));
    }
    return QSize(w, h);
}

static QSize divided(const QSize &box, double divisor)
{
    if (divisor <= 0)
        divisor = 1.0;
    return QSize(qMax(1, int(box.width() / divisor)), qMax(1, int(box.height() / divisor)));
}

// Quickly to the box, then smoothly to box / divisor.
static QImage scaledFromBox(const QImage &boxImage, const QSize &box, double divisor)
{
    QImage image = boxImage;
    if (image.size() != box)
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::FastTransformation);
    const QSize target = divided(box, divisor);
    if (image.size() != target)
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

static bool swapsSides(QImageIOHandler::Transformations t)
{
    return t.testFlag(QImageIOHandler::TransformationRotate90);
}

QString PhotoCompression::chooseOutputPath() const
{
    if (!m_outputPath.isEmpty())
        return m_outputPath;
    const QString folder = temporaryFolder();
    QDir().mkpath(folder);
    QString path = QStringLiteral("%1/%2_com.%3").arg(folder, QFileInfo(m_sourcePath).completeBaseName(),
                                                       QStringLiteral("jpg"));
    // A taken name gets "_copy" before its extension. Keep adding it until
    // the name is free: overwriting an earlier result would swap the picture
    // under an owner that has not uploaded it yet. The name is reserved by
    // creating the file, so parallel jobs never pick the same one.
    for (int i = 0; i < 64; ++i) {
        QFile probe(path);
        if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        path.insert(path.size() - 4, QStringLiteral("_copy"));
    }
    return path;
}

void PhotoCompression::finish(const QString &address)
{
    if (m_emitted)
        return;
    m_emitted = true;
    emit compression_address(address, m_value);
}

void PhotoCompression::startCompression()
{
    m_emitted = false;
    m_firstScaled = QSize();
    QCoreApplication::processEvents();

    if (m_stopped || m_sourcePath.contains(QLatin1String(".ico"))) {
        finish(m_sourcePath);
        return;
    }
    const QFileInfo source(m_sourcePath);
    if (!source.exists() || source.size() <= m_byteLimit) {
        finish(m_sourcePath);
        return;
    }

    QImageReader reader(m_sourcePath);
    if (m_sourcePath.contains(QLatin1String(".png"))) {
        reader.setDecideFormatFromContent(true);
        reader.setFormat("png");
    }
    const QImageIOHandler::Transformations transformation = reader.transformation();
    const QSize stored = reader.size();
    const bool rotated = swapsSides(transformation);

    // Sides as shown, after the recorded orientation.
    int w = stored.width();
    int h = stored.height();
    if (rotated)
        std::swap(w, h);

    QImage boxImage;
    QSize box;
    if (stored.isValid()) {
        box = fitBox(w, h, m_targetSize);
        // Decode straight at the box size: the JPEG decoder then scales in
        // the DCT and smooths the rest, which is far cheaper than decoding
        // every pixel of a camera picture first.
        reader.setScaledSize(rotated ? box.transposed() : box);
    }
    if (!reader.read(&boxImage) || boxImage.isNull()) {
        finish(m_sourcePath);
        return;
    }
    // Apply the full recorded orientation; a picture taken upside down or
    // mirrored must come out the way the camera showed it.
    if (transformation != QImageIOHandler::TransformationNone) {
        // Same order as Qt's own auto-transformation: mirror/flip, then 90°.
        boxImage = boxImage.mirrored(transformation.testFlag(QImageIOHandler::TransformationMirror),
                                     transformation.testFlag(QImageIOHandler::TransformationFlip));
        if (rotated)
            boxImage = boxImage.transformed(QTransform().rotate(90));
    }
    if (!box.isValid()) {
        box = fitBox(boxImage.width(), boxImage.height(), m_targetSize);
    }

    double divisor = m_scale;
    QImage image;
    if (divisor > 1.0) {
        image = scaledFromBox(boxImage, box, divisor);
    } else {
        const QSize target = divided(box, divisor);
        image = boxImage.size() == target ? boxImage
                                          : boxImage.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    m_firstScaled = image.size();

    if (m_stopped) {
        finish(m_sourcePath);
        return;
    }

    const QString out = chooseOutputPath();
    if (!image.save(out, "JPEG")) {
        if (m_outputPath.isEmpty())
            QFile::remove(out); // the empty file that reserved the name
        finish(m_sourcePath);
        return;
    }

    int q = 50;
    while (QFileInfo(out).size() > m_byteLimit && !m_stopped) {
        image.save(out, "JPEG", q);
        if (q < 40) {
            if (divisor > 5.0)
                break;
            divisor += 2;
            image = scaledFromBox(boxImage, box, divisor);
            q = 140;
        }
        q -= 40;
    }
    finish(out);
}
