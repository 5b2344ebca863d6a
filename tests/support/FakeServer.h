#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrlQuery>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>

// A scripted platform server on an ephemeral loopback port, run in-process
// on its own thread. It records every request and answers from a per-path
// script, so tests can assert what went out and drive every reply shape.
class FakeServer
{
public:
    struct Request
    {
        QString method;
        QString path;                   // without the query
        QString query;                  // raw query text after "?", undecoded
        QString target;                 // path and query as sent
        QMap<QString, QString> headers; // names lower-cased
        QByteArray body;                // empty for multipart (see parts)
        // Multipart parts: name -> {filename, content}
        struct Part
        {
            QString filename;
            QByteArray content;
        };
        QMap<QString, Part> parts;
        QString header(const QString &name) const { return headers.value(name.toLower()); }
        // Form body or query decoded as "a=b&c=d" without percent-decoding.
        QMap<QString, QString> formFields() const;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json; charset=utf-8";
        int delayMs = 0;     // wait before answering
        bool hang = false;   // never answer (until the server stops)
        int trickleMs = 0;   // send the body one byte at a time, this far apart
        bool cutOff = false; // send the headers, then drop the connection
        QMap<QByteArray, QByteArray> headers;
    };

    using Handler = std::function<Reply(const Request &)>;

    FakeServer();
    ~FakeServer();

    // Starts listening; returns false if no port could be bound.
    bool start();
    // Listens on a given loopback port (a server that comes up late).
    bool startOn(int port);
    void stop();
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;
    // Points every base URL of the host settings at this server.
    void useForAllBases() const;

    // Script a reply for a path (without leading "/", e.g. "omp/lwpV2").
    void on(const QString &path, const Reply &reply);
    void on(const QString &path, const Handler &handler);
    // Reply used for unscripted paths (default: envelope 200 with null data).
    void setDefault(const Reply &reply);
    void clearScript();

    QList<Request> requests() const;
    QList<Request> requestsTo(const QString &path) const;
    int count(const QString &path) const { return requestsTo(path).size(); }
    void clearRequests();

    // Helpers that build replies.
    static Reply envelope(const QJsonValue &data, int code = 200, const QString &message = QString());
    static Reply envelopeCodeText(const QJsonValue &data, const QString &code, const QString &message = QString());
    static Reply raw(const QByteArray &body, int status = 200,
                     const QByteArray &contentType = "text/html; charset=utf-8");
    static Reply hanging();
    static Reply delayed(const Reply &reply, int ms);
    static Reply trickle(const Reply &reply, int msPerByte);
    // Headers announce a body that never comes: the connection closes.
    static Reply cutOffReply();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    int m_port = 0;
};
