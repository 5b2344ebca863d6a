#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>

#include <atomic>

// Shrinks one picture file below a byte limit and writes it as JPEG.
// Meant to run on a QThread of its own; the owner wires it like this:
//   auto *thread = new QThread;  auto *job = new PhotoCompression;
//   job->setParameters(path, tag, 204800, QString(), 1.0);
//   job->moveToThread(thread);
//   connect(thread, &QThread::started, job, &PhotoCompression::startCompression);
//   connect(job, &PhotoCompression::compression_address, owner, &Owner::handler);
//   connect(job, &PhotoCompression::compression_address, thread, &QThread::quit);
//   connect(owner, &QObject::destroyed, job, &PhotoCompression::stopCompresssion);
//   connect(owner, &QObject::destroyed, thread, &QThread::quit);
//   connect(thread, &QThread::finished, job, &QObject::deleteLater);
//   connect(thread, &QThread::finished, thread, &QObject::deleteLater);
//   thread->start();
class PhotoCompression : public QObject
{
    Q_OBJECT
public:
    explicit PhotoCompression(QObject *parent = nullptr);

    void setParameters(const QString &sourcePath, const QVariant &value, qint64 byteLimit = 204800,
                       const QString &outputPath = QString(), double scale = 4.0);
    void setTargetSize(const QSize &size) { m_targetSize = size; }
    QSize targetSize() const { return m_targetSize; }
    QString sourcePath() const { return m_sourcePath; }
    QVariant value() const { return m_value; }
    qint64 byteLimit() const { return m_byteLimit; }
    QString outputPath() const { return m_outputPath; }
    double scaleDivisor() const { return m_scale; }
    bool isStopped() const { return m_stopped; }

    // Size after orientation, fit and divisor, before the quality steps.
    // Filled by startCompression(); invalid when the source was passed through.
    QSize firstScaledSize() const { return m_firstScaled; }

    // Folder for generated files: "<application folder>/cache/temporary".
    static QString temporaryFolder();
    // The fitted box of step "fit into the target size" for a w x h picture.
    static QSize fitBox(int w, int h, const QSize &target);

signals:
    void compression_address(QString address, QVariant value);

public slots:
    void startCompression();
    void stopCompresssion();

private:
    QString chooseOutputPath() const;
    void finish(const QString &address);

    QSize m_targetSize = QSize(1920, 1080);
    QString m_sourcePath;
    QVariant m_value;
    qint64 m_byteLimit = 204800;
    QString m_outputPath;
    double m_scale = 4.0;
    std::atomic_bool m_stopped{false};
    QSize m_firstScaled;
    bool m_emitted = false;
};
