#include "FakeServer.h"

#include <HostSettings.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

// stopping is set once by stop() and releases every delayed, hanging and trickling reply that
// waits on stopCv.
struct FakeServer::Impl
{
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable stopCv;
    std::atomic<bool> stopping{false};
    QList<Request> requests;
    QMap<QString, Handler> script;
    Reply defaultReply = FakeServer::envelope(QJsonValue::Null);
};

// GET and DELETE read the query; every other method reads the body. Pairs split at the first '=',
// so "x=a=b" gives x → "a=b". A pair with no '=' maps to an empty value, and a repeated key keeps
// its last value: "a=1&b&a=2" gives a → "2", b → "".
QMap<QString, QString> FakeServer::Request::formFields() const
{
    QMap<QString, QString> out;
    const QString text =
        (method == QLatin1String("GET") || method == QLatin1String("DELETE")) ? query : QString::fromUtf8(body);
    for (const QString &pair : text.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            out.insert(pair, QString());
        else
            out.insert(pair.left(eq), pair.mid(eq + 1));
    }
    return out;
}

FakeServer::FakeServer() : d(new Impl)
{
    // Qt keeps connections alive; without this stop() waits for them.
    d->server.set_keep_alive_max_count(1);
    // 512 * 1024 * 1024 bytes, i.e. 512 MiB, so large uploads are not refused.
    d->server.set_payload_max_length(512 * 1024 * 1024);

    // Runs on the server's worker threads, one call per request, so all shared state is reached
    // through d->mutex.
    auto handler = [this](const httplib::Request &req, httplib::Response &res) {
        Request r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        // Script keys are written without the leading "/", e.g. "omp/lwpV2".
        if (r.path.startsWith(QLatin1Char('/')))
            r.path.remove(0, 1);
        r.target = QString::fromStdString(req.target);
        const int q = r.target.indexOf(QLatin1Char('?'));
        if (q >= 0)
            r.query = r.target.mid(q + 1);
        for (const auto &h : req.headers)
            r.headers.insert(QString::fromStdString(h.first).toLower(), QString::fromStdString(h.second));
        r.body = QByteArray::fromStdString(req.body);
        for (const auto &f : req.files) {
            Request::Part p;
            p.filename = QString::fromStdString(f.second.filename);
            p.content = QByteArray::fromStdString(f.second.content);
            r.parts.insert(QString::fromStdString(f.first), p);
        }
        // The handler is copied under the lock and called only after it is released, so a handler
        // may call on(), requests() or other locking methods without deadlocking on the
        // non-recursive mutex.
        Handler h;
        Reply reply;
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->requests.append(r);
            h = d->script.value(r.path);
            reply = d->defaultReply;
        }
        if (h)
            reply = h(r);
        // These are condition waits rather than sleeps so that stop() ends them at once. A hang
        // waits only for stopping; a delay waits at most delayMs.
        if (reply.hang || reply.delayMs > 0) {
            std::unique_lock<std::mutex> lock(d->mutex);
            if (reply.hang)
                d->stopCv.wait(lock, [this] { return d->stopping.load(); });
            else
                d->stopCv.wait_for(lock, std::chrono::milliseconds(reply.delayMs),
                                   [this] { return d->stopping.load(); });
        }
        res.status = reply.status;
        for (auto it = reply.headers.cbegin(); it != reply.headers.cend(); ++it)
            res.set_header(it.key().toStdString(), it.value().toStdString());
        // Announces a length of body size + 64 bytes, at least 65 for an empty body. The provider
        // then fails at once, so the client gets headers and no body. The body's own bytes are not
        // sent.
        if (reply.cutOff) {
            res.set_content_provider(size_t(std::max(1, int(reply.body.size()))) + 64, reply.contentType.toStdString(),
                                     [](size_t, size_t, httplib::DataSink &) { return false; });
        } else if (reply.trickleMs > 0) {
            const std::string body = reply.body.toStdString();
            const int ms = reply.trickleMs;
            // The provider is called with a growing offset and writes one byte after each wait of
            // ms. A 3-byte body at 300 ms therefore takes about 900 ms. stop() ends a trickle
            // early.
            res.set_content_provider(
                body.size(), reply.contentType.toStdString(),
                [this, body, ms](size_t offset, size_t, httplib::DataSink &sink) {
                    std::unique_lock<std::mutex> lock(d->mutex);
                    if (d->stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return d->stopping.load(); }))
                        return false;
                    lock.unlock();
                    return sink.write(body.data() + offset, 1);
                });
        } else {
            res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
        }
    };
    // The pattern ".*" matches every path; other HTTP methods are not routed here.
    d->server.Get(".*", handler);
    d->server.Post(".*", handler);
    d->server.Put(".*", handler);
    d->server.Delete(".*", handler);
}

FakeServer::~FakeServer()
{
    stop();
}

bool FakeServer::start()
{
    return startOn(0);
}

// A running server returns true at once without rebinding, even for another port. Port 0 binds any
// free loopback port. Binding failure leaves m_port at 0 and returns false.
bool FakeServer::startOn(int port)
{
    if (m_port > 0)
        return true;
    if (port > 0)
        m_port = d->server.bind_to_port("127.0.0.1", port) ? port : 0;
    else
        m_port = d->server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return false;
    // The accept loop runs on its own thread. The wait below gives up after about 5 s, but start
    // still returns true then.
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // stop() before the accept loop has started would be lost and the
    // loop would then run forever; wait until it is running.
    for (int i = 0; i < 5000 && !d->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// stopping is set under the mutex before notify_all, so a reply that is about to wait cannot miss
// the wake-up. Does nothing if the server never started.
void FakeServer::stop()
{
    if (m_port <= 0)
        return;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
    }
    d->stopCv.notify_all();
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
    m_port = 0;
}

// Before start() or after stop(), the port is 0 here.
QString FakeServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

void FakeServer::useForAllBases() const
{
    HostSettings::setAllBases(baseUrl());
}

// Wraps the fixed reply in a handler that returns a copy each time. Scripting the same path again
// replaces its handler.
void FakeServer::on(const QString &path, const Reply &reply)
{
    on(path, Handler([reply](const Request &) { return reply; }));
}

void FakeServer::on(const QString &path, const Handler &handler)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->script.insert(path, handler);
}

void FakeServer::setDefault(const Reply &reply)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->defaultReply = reply;
}

void FakeServer::clearScript()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->script.clear();
    // The default reply goes back to the null-data envelope.
    d->defaultReply = envelope(QJsonValue::Null);
}

QList<FakeServer::Request> FakeServer::requests() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->requests;
}

// Matches the stored path, which has no leading "/" and no query.
QList<FakeServer::Request> FakeServer::requestsTo(const QString &path) const
{
    QList<Request> out;
    for (const Request &r : requests()) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

void FakeServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->requests.clear();
}

// Builds a compact JSON object with code, message and data; code is a number or a string depending
// on the caller. Status and content type keep the Reply defaults.
static FakeServer::Reply envelopeReply(const QJsonValue &code, const QJsonValue &data, const QString &message)
{
    QJsonObject o;
    o.insert(QStringLiteral("code"), code);
    o.insert(QStringLiteral("message"), message);
    o.insert(QStringLiteral("data"), data);
    FakeServer::Reply r;
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
}

FakeServer::Reply FakeServer::envelope(const QJsonValue &data, int code, const QString &message)
{
    return envelopeReply(code, data, message);
}

FakeServer::Reply FakeServer::envelopeCodeText(const QJsonValue &data, const QString &code, const QString &message)
{
    return envelopeReply(code, data, message);
}

FakeServer::Reply FakeServer::raw(const QByteArray &body, int status, const QByteArray &contentType)
{
    Reply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

FakeServer::Reply FakeServer::hanging()
{
    Reply r;
    r.hang = true;
    return r;
}

FakeServer::Reply FakeServer::delayed(const Reply &reply, int ms)
{
    Reply r = reply;
    r.delayMs = ms;
    return r;
}

// msPerByte is the wait before each byte, as traced in the constructor's trickle provider.
FakeServer::Reply FakeServer::trickle(const Reply &reply, int msPerByte)
{
    Reply r = reply;
    r.trickleMs = msPerByte;
    return r;
}

FakeServer::Reply FakeServer::cutOffReply()
{
    Reply r;
    r.cutOff = true;
    return r;
}
