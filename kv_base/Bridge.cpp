/*
 * Each invokable call from the page re-emits its arguments unchanged as the matching signal for
 * C++ listeners.
 */
#include "Bridge.h"

Bridge::Bridge(QObject *parent) : QObject(parent) {}

void Bridge::markPosition(double lng, double lat, const QString &address)
{
    emit positionMarked(lng, lat, address);
}

void Bridge::sendMessage(const QString &key, const QVariantMap &value)
{
    emit messageReceived(key, value);
}

void Bridge::annotate(const QString &location)
{
    emit annotateData(location);
}
