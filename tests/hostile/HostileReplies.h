#pragma once

#include "FakeServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The table of replies a broken or hostile server may send, applied to the
// endpoints the pages call. Each endpoint names a good "data" sample and the
// keys that carry picture addresses; each kind turns that sample into one
// hostile reply. Pages that join the module add their endpoints here.
namespace hostile {

struct Endpoint
{
    QString path;      // e.g. "workcenter/companyInfo"
    QJsonValue sample; // a good "data"
    QStringList pictureKeys;
};

struct Kind
{
    QString name;
    // The data cannot be used at all: a page loading it first must say so.
    bool unusable = false;
    std::function<FakeServer::Reply(const Endpoint &, const QString &localPicture)> reply;
};

// Every endpoint the existing pages call, with a good sample.
QList<Endpoint> endpoints();
Endpoint endpoint(const QString &path);
// Every kind of hostile reply.
QList<Kind> kinds();

// A good reply of an endpoint.
FakeServer::Reply good(const Endpoint &e);

} // namespace hostile
