// Photo compression against ImageMagick's convert doing the same job.
//
// Two 6000 x 4000 pictures with EXIF orientation 6, limit 204800 bytes,
// divisor 1.0 (as the archive and company editors call it):
//   camera  a camera-like scene, which fits at the first save;
//   noise   fine noise, on which the quality steps of the compressor run.
// Every job runs in a child process of its own, so wall time and peak
// memory are measured alike. The peers:
//   convert (same steps)  given the same decoder size hint
//                         (-define jpeg:size), the same output box and the
//                         same sequence of JPEG qualities our job went
//                         through (each written, as ours writes each);
//   convert (same limit)  the same hint and box, searching the highest
//                         quality under the byte limit (jpeg:extent).
// Each output's bytes, JPEG quality (identify %Q) and PSNR against one
// common reference (the source fully decoded, oriented and resized to the
// box with Lanczos) are printed; an output smaller than the box is scaled
// back up to it before the comparison.
//
//   bench_photo [runs]              run the comparison (default 3 runs)
//   bench_photo --ours <src> <out>   one compression, used as the child
//   bench_photo --generate <kind> <path>  writes a source picture, as a child
#include "CameraJpeg.h"
#include "PhotoCompression.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

const char *const kConvert = "/usr/bin/convert";
const char *const kIdentify = "/usr/bin/identify";
const char *const kCompare = "/usr/bin/compare";
const qint64 kLimit = 204800;

struct RunResult
{
    bool ok = false;
    double ms = 0;
    long maxRssKb = 0;
};

RunResult runChild(const QStringList &argv)
{
    std::vector<QByteArray> storage;
    std::vector<char *> args;
    for (const QString &a : argv)
        storage.push_back(a.toLocal8Bit());
    for (QByteArray &s : storage)
        args.push_back(s.data());
    args.push_back(nullptr);

    RunResult r;
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return r;
    int status = 0;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.ms = clock.nsecsElapsed() / 1e6;
    r.maxRssKb = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QString spread(const std::vector<double> &v)
{
    if (v.empty())
        return QString();
    const auto mm = std::minmax_element(v.begin(), v.end());
    return QStringLiteral("%1-%2").arg(*mm.first, 0, 'f', 0).arg(*mm.second, 0, 'f', 0);
}

int runOurs(const QString &source, const QString &out)
{
    PhotoCompression job;
    job.setParameters(source, QVariant(), kLimit, out, 1.0);
    QString result;
    QObject::connect(&job, &PhotoCompression::compression_address,
                     [&](const QString &a, const QVariant &) { result = a; });
    job.startCompression();
    return result == out ? 0 : 1;
}

// Noise as coarse as the output's pixels (cells of 6 x 6, about one output
// pixel each) with fine grain on top: it survives the downscale, so the
// JPEG encoder gets no easy blocks and the quality steps have to run.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(11);
    const int cell = 6;
    std::vector<quint32> cells(size_t((w / cell + 1) * (h / cell + 1)));
    for (quint32 &c : cells)
        c = rng.generate() & 0x00FFFFFFu;
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint32 base = cells[size_t((y / cell) * (w / cell + 1) + x / cell)];
            const quint32 grain = rng.generate() & 0x00070707u;
            line[x] = 0xFF000000u | ((base & 0x00F8F8F8u) + grain);
        }
    }
    return image;
}

QString output(const QStringList &args)
{
    QProcess p;
    p.start(args.first(), args.mid(1));
    p.waitForFinished(-1);
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

int jpegQuality(const QString &path)
{
    return output({QString::fromLatin1(kIdentify), QStringLiteral("-format"), QStringLiteral("%Q"), path}).toInt();
}

QSize shownSize(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read().size();
}

// PSNR of path against the reference, after scaling path to its size.
double psnr(const QString &path, const QString &reference, const QSize &refSize, const QString &scratch)
{
    const QString scaled = scratch + QStringLiteral("/psnr.png");
    output({QString::fromLatin1(kConvert), path, QStringLiteral("-filter"), QStringLiteral("Lanczos"),
            QStringLiteral("-resize"), QStringLiteral("%1x%2!").arg(refSize.width()).arg(refSize.height()), scaled});
    const QString text = output({QString::fromLatin1(kCompare), QStringLiteral("-metric"), QStringLiteral("PSNR"),
                                 scaled, reference, QStringLiteral("null:")});
    return text.section(QLatin1Char(' '), 0, 0).toDouble();
}

// The qualities our job saved with, in order, read off its final quality;
// empty when it had to shrink the picture (the peer cannot follow that).
QList<int> ourSteps(int finalQuality, const QSize &outSize, const QSize &box)
{
    if (outSize != box)
        return {};
    if (finalQuality >= 70)
        return {75};
    if (finalQuality >= 45)
        return {75, 50};
    return {75, 50, 10};
}

struct Side
{
    std::vector<double> ms;
    long rssKb = 0;
};

void row(const QString &measure, const QString &ours, const QString &peer, const QString &ratio, const char *target)
{
    std::printf("%-40s %16s %16s %7s  %s\n", qPrintable(measure), qPrintable(ours), qPrintable(peer), qPrintable(ratio),
                target);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--ours"))
        return runOurs(args.at(2), args.at(3));
    if (args.size() == 4 && args.at(1) == QLatin1String("--generate")) {
        QFile f(args.at(3));
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        const QImage image =
            args.at(2) == QLatin1String("noise") ? noise(6000, 4000) : CameraJpeg::scene(6000, 4000, 5);
        f.write(CameraJpeg::withOrientation(image, 6, 92));
        return 0;
    }

    const int runs = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 3;
    for (const char *tool : {kConvert, kIdentify, kCompare}) {
        if (!QFileInfo::exists(QString::fromLatin1(tool))) {
            std::fprintf(stderr, "bench_photo: %s is missing (apt-get install imagemagick)\n", tool);
            return 2;
        }
    }

    QTemporaryDir dir;
    bool allMet = true;
    std::printf("%-40s %16s %16s %7s  %s\n", "measure", "module", "baseline", "ratio", "target");
    for (const QString &kind : {QStringLiteral("camera"), QStringLiteral("noise")}) {
        const QString source = dir.filePath(kind + QStringLiteral(".jpg"));
        if (!runChild({app.applicationFilePath(), QStringLiteral("--generate"), kind, source}).ok) {
            std::fprintf(stderr, "bench_photo: could not write the %s picture\n", qPrintable(kind));
            return 2;
        }
        // Shown 4000 x 6000 (orientation 6): the box of 1920 x 1080 is 720 x 1080.
        const QSize box = PhotoCompression::fitBox(4000, 6000, QSize(1920, 1080));
        const QString boxText = QStringLiteral("%1x%2").arg(box.width()).arg(box.height());
        // The decoder hint in stored orientation, as ours asks its reader.
        const QString hint = QStringLiteral("jpeg:size=%1x%2").arg(box.height()).arg(box.width());
        const QString reference = dir.filePath(kind + QStringLiteral("-ref.png"));
        output({QString::fromLatin1(kConvert), source, QStringLiteral("-auto-orient"), QStringLiteral("-filter"),
                QStringLiteral("Lanczos"), QStringLiteral("-resize"), boxText + QLatin1Char('!'), reference});

        const QString ours = dir.filePath(kind + QStringLiteral("-ours.jpg"));
        const QString steps = dir.filePath(kind + QStringLiteral("-steps.jpg"));
        const QString limit = dir.filePath(kind + QStringLiteral("-limit.jpg"));
        Side a, b, c;
        QList<int> sequence;
        for (int i = 0; i < runs; ++i) {
            QFile::remove(ours);
            const RunResult r = runChild({app.applicationFilePath(), QStringLiteral("--ours"), source, ours});
            if (!r.ok)
                return 1;
            a.ms.push_back(r.ms);
            a.rssKb = std::max(a.rssKb, r.maxRssKb);
            if (i == 0)
                sequence = ourSteps(jpegQuality(ours), shownSize(ours), box);
            // The same steps: every quality ours saved with is written too.
            QStringList s{QString::fromLatin1(kConvert),  QStringLiteral("-define"), hint,   source,
                          QStringLiteral("-auto-orient"), QStringLiteral("-resize"), boxText};
            const QList<int> seq = sequence.isEmpty() ? QList<int>{75} : sequence;
            for (int k = 0; k < seq.size() - 1; ++k)
                s << QStringLiteral("(") << QStringLiteral("+clone") << QStringLiteral("-quality")
                  << QString::number(seq.at(k)) << QStringLiteral("-write")
                  << dir.filePath(QStringLiteral("step%1.jpg").arg(k)) << QStringLiteral("+delete")
                  << QStringLiteral(")");
            s << QStringLiteral("-quality") << QString::number(seq.last()) << steps;
            const RunResult rs = runChild(s);
            const RunResult rl = runChild({QString::fromLatin1(kConvert), QStringLiteral("-define"), hint, source,
                                           QStringLiteral("-auto-orient"), QStringLiteral("-resize"), boxText,
                                           QStringLiteral("-define"), QStringLiteral("jpeg:extent=200kb"), limit});
            if (!rs.ok || !rl.ok)
                return 1;
            b.ms.push_back(rs.ms);
            b.rssKb = std::max(b.rssKb, rs.maxRssKb);
            c.ms.push_back(rl.ms);
            c.rssKb = std::max(c.rssKb, rl.maxRssKb);
        }
        const double pa = psnr(ours, reference, box, dir.path());
        const double pb = psnr(steps, reference, box, dir.path());
        const double pc = psnr(limit, reference, box, dir.path());
        auto info = [&](const QString &path) {
            const QSize s = shownSize(path);
            return QStringLiteral("%1 B q%2 %3x%4")
                .arg(QFileInfo(path).size())
                .arg(jpegQuality(path))
                .arg(s.width())
                .arg(s.height());
        };
        const double ma = median(a.ms), mb = median(b.ms), mc = median(c.ms);
        std::printf("\n%s picture (6000 x 4000, orientation 6, %lld bytes); our qualities: %s\n", qPrintable(kind),
                    static_cast<long long>(QFileInfo(source).size()),
                    sequence.isEmpty() ? "shrunk past the box" : qPrintable([&] {
                        QStringList q;
                        for (int v : sequence)
                            q << QString::number(v);
                        return q.join(QLatin1Char(','));
                    }()));
        // One block per peer: time with its spread, PSNR, output.
        auto compare = [&](const char *peer, const Side &side, double ms, double psnrPeer, const QString &path,
                           const char *timeTarget, const char *psnrTarget, const QString &outputLabel,
                           const char *outputTarget) {
            row(kind + QStringLiteral(": time vs convert (%1)").arg(QLatin1String(peer)),
                QStringLiteral("%1 ms").arg(ma, 0, 'f', 0), QStringLiteral("%1 ms").arg(ms, 0, 'f', 0),
                QString::number(ma / ms, 'f', 2), timeTarget);
            row(QStringLiteral("  spread over %1 runs").arg(runs), spread(a.ms), spread(side.ms), QString(), "");
            row(kind + QStringLiteral(": PSNR vs convert (%1)").arg(QLatin1String(peer)),
                QStringLiteral("%1 dB").arg(pa, 0, 'f', 3), QStringLiteral("%1 dB").arg(psnrPeer, 0, 'f', 3),
                QString::number(pa - psnrPeer, 'f', 3), psnrTarget);
            row(kind + outputLabel, info(ours), info(path), QString(), outputTarget);
        };
        compare("same steps", b, mb, pb, steps, "<= 1.00", ">= 0 dB difference", QStringLiteral(": output"),
                "<= 204800 B");
        compare("same limit", c, mc, pc, limit, "(reference)", "(reference)", QStringLiteral(": output (same limit)"),
                "");
        row(kind + QStringLiteral(": peak memory"), QStringLiteral("%1 MB").arg(a.rssKb / 1024.0, 0, 'f', 1),
            QStringLiteral("%1 MB").arg(b.rssKb / 1024.0, 0, 'f', 1),
            QString::number(double(a.rssKb) / b.rssKb, 'f', 2), "");
        allMet = allMet && ma / mb <= 1.0 && pa >= pb - 0.005 && QFileInfo(ours).size() <= kLimit;
    }
    return allMet ? 0 : 1;
}
