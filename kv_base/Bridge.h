#pragma once

#include <QObject>
#include <QVariantMap>

// JavaScript bridge installed into embedded web pages as "bridge".
// The map page reports the position the user marked through it.
class Bridge : public QObject
{
    Q_OBJECT
public:
    explicit Bridge(QObject *parent = nullptr);

    Q_INVOKABLE void markPosition(double lng, double lat, const QString &address);
    Q_INVOKABLE void sendMessage(const QString &key, const QVariantMap &value);
    Q_INVOKABLE QVariantMap initialData() const { return m_initialData; }
    // The map page's "确定": the marked position as "lng,lat".
    Q_INVOKABLE void annotate(const QString &location);

    void setInitialData(const QVariantMap &data) { m_initialData = data; }

signals:
    void positionMarked(double lng, double lat, QString address);
    void messageReceived(QString key, QVariantMap value);
    void annotateData(QString location);

private:
    QVariantMap m_initialData;
};
