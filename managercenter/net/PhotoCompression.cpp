#include "PhotoCompression.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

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

// Lanczos (a = 3) weights for one axis, from n source samples to m.
struct Taps
{
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights; // count[i] weights per output sample
    int width = 0;              // weights stored per output sample
};

static Taps lanczosTaps(int n, int m)
{
    Taps t;
    const double scale = double(n) / m;
    const double support = 3.0 * std::max(1.0, scale);
    t.width = int(std::ceil(support)) * 2 + 1;
    t.first.resize(size_t(m));
    t.count.resize(size_t(m));
    t.weights.assign(size_t(m) * size_t(t.width), 0.f);
    const double stretch = std::max(1.0, scale);
    for (int i = 0; i < m; ++i) {
        const double center = (i + 0.5) * scale;
        const int lo = std::max(0, int(std::floor(center - support)));
        const int hi = std::min(n - 1, int(std::ceil(center + support)));
        double sum = 0;
        int c = 0;
        float *w = &t.weights[size_t(i) * size_t(t.width)];
        for (int j = lo; j <= hi && c < t.width; ++j, ++c) {
            const double x = (j + 0.5 - center) / stretch;
            double v = 0;
            if (x == 0)
                v = 1;
            else if (std::abs(x) < 3.0)
                v = 3.0 * std::sin(M_PI * x) * std::sin(M_PI * x / 3.0) / (M_PI * M_PI * x * x);
            w[c] = float(v);
            sum += v;
        }
        for (int k = 0; k < c; ++k)
            w[k] = float(w[k] / sum);
        t.first[size_t(i)] = lo;
        t.count[size_t(i)] = c;
    }
    return t;
}

static inline uchar clampByte(float v)
{
    return uchar(v <= 0.f ? 0 : v >= 255.f ? 255 : int(v + 0.5f));
}

// Shrinks with a Lanczos filter (as photo editors do): Qt's smooth scaling
// averages boxes and leaves a camera picture visibly softer.
static QImage lanczosScaled(const QImage &source, const QSize &size)
{
    if (size.isEmpty() || source.isNull())
        return source;
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    const int sw = src.width(), sh = src.height(), dw = size.width(), dh = size.height();
    const Taps h = lanczosTaps(sw, dw);
    const Taps v = lanczosTaps(sh, dh);
    // Horizontal pass into floats, then vertical into the result.
    std::vector<float> mid(size_t(dw) * size_t(sh) * 3);
    for (int y = 0; y < sh; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        float *out = &mid[size_t(y) * size_t(dw) * 3];
        for (int x = 0; x < dw; ++x) {
            const float *w = &h.weights[size_t(x) * size_t(h.width)];
            const QRgb *p = line + h.first[size_t(x)];
            float r = 0, g = 0, b = 0;
            for (int k = 0; k < h.count[size_t(x)]; ++k) {
                r += w[k] * qRed(p[k]);
                g += w[k] * qGreen(p[k]);
                b += w[k] * qBlue(p[k]);
            }
            out[x * 3] = r;
            out[x * 3 + 1] = g;
            out[x * 3 + 2] = b;
        }
    }
    QImage dst(dw, dh, QImage::Format_RGB32);
    std::vector<float> acc(size_t(dw) * 3);
    for (int y = 0; y < dh; ++y) {
        std::fill(acc.begin(), acc.end(), 0.f);
        const float *w = &v.weights[size_t(y) * size_t(v.width)];
        for (int k = 0; k < v.count[size_t(y)]; ++k) {
            const float *row = &mid[size_t(v.first[size_t(y)] + k) * size_t(dw) * 3];
            const float wk = w[k];
            for (int i = 0; i < dw * 3; ++i)
                acc[size_t(i)] += wk * row[i];
        }
        auto *out = reinterpret_cast<QRgb *>(dst.scanLine(y));
        for (int x = 0; x < dw; ++x)
            out[x] = qRgb(clampByte(acc[size_t(x) * 3]), clampByte(acc[size_t(x) * 3 + 1]),
                          clampByte(acc[size_t(x) * 3 + 2]));
    }
    return dst;
}

// Huffman tables fitted to the picture: the same pixels in fewer bytes, so
// more pictures fit the limit at the first quality.
static bool saveJpeg(const QImage &image, const QString &path, int quality)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    return writer.write(image);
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
    QString path =
        QStringLiteral("%1/%2_com.%3").arg(folder, QFileInfo(m_sourcePath).completeBaseName(), QStringLiteral("jpg"));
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
        // Decode at the smallest size the JPEG decoder reaches in the DCT
        // (1/2, 1/4, 1/8) that still covers the box; the rest is filtered
        // below. Far cheaper than decoding every pixel of a camera picture.
        const QSize storedBox = rotated ? box.transposed() : box;
        int denominator = 1;
        while (denominator < 8 && stored.width() / (denominator * 2) >= storedBox.width() &&
               stored.height() / (denominator * 2) >= storedBox.height())
            denominator *= 2;
        if (denominator > 1 && reader.format() == "jpeg")
            reader.setScaledSize(QSize((stored.width() + denominator - 1) / denominator,
                                       (stored.height() + denominator - 1) / denominator));
        else
            reader.setScaledSize(storedBox);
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
    if (boxImage.size() != box && boxImage.width() >= box.width() && boxImage.height() >= box.height())
        boxImage = lanczosScaled(boxImage, box);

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
    if (!saveJpeg(image, out, -1)) {
        if (m_outputPath.isEmpty())
            QFile::remove(out); // the empty file that reserved the name
        finish(m_sourcePath);
        return;
    }

    int q = 50;
    while (QFileInfo(out).size() > m_byteLimit && !m_stopped) {
        saveJpeg(image, out, q);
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
