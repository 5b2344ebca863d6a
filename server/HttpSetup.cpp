// How the server meets its connections: enough threads for many idle or
// slow clients, no Nagle delay on kept-alive connections, a deep listen
// queue, and body limits checked before a body is read.
//
// The HTTP library serves each connection on a worker thread of its own for
// as long as the connection lives. A fixed pool of a few threads is stopped
// by a few clients that open connections and say nothing; here the pool
// grows with the connections (up to a cap) and shrinks when they go, and an
// idle connection is closed after a short keep-alive time.
#include "HttpSetup.h"

#include "ServerCore.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <sys/socket.h>

namespace {

class ElasticPool : public httplib::TaskQueue
{
public:
    ElasticPool(size_t keep, size_t max) : m_keep(keep), m_max(max) {}

    void enqueue(std::function<void()> fn) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(fn));
        if (m_idle >= m_jobs.size()) {
            m_wake.notify_one();
            return;
        }
        // Past the cap a connection waits for a free thread.
        if (m_threads < m_max) {
            ++m_threads;
            std::thread([this] { work(); }).detach();
        }
    }

    void shutdown() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_stop = true;
        m_wake.notify_all();
        m_gone.wait(lock, [this] { return m_threads == 0; });
    }

private:
    void work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            ++m_idle;
            const bool woke =
                m_wake.wait_for(lock, std::chrono::seconds(30), [this] { return m_stop || !m_jobs.empty(); });
            --m_idle;
            if (m_jobs.empty() && (m_stop || (!woke && m_threads > m_keep)))
                break;
            if (m_jobs.empty())
                continue;
            std::function<void()> fn = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
        --m_threads;
        m_gone.notify_all();
    }

    const size_t m_keep;
    const size_t m_max;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_gone;
    std::deque<std::function<void()>> m_jobs;
    size_t m_threads = 0;
    size_t m_idle = 0;
    bool m_stop = false;
};

const size_t kMaxThreads = 4096;
const size_t kFormLimit = 32 * 1024;
const size_t kJsonLimit = 512 * 1024;

std::map<std::string, size_t> &routeLimits()
{
    static std::map<std::string, size_t> limits;
    return limits;
}

size_t largestLimit()
{
    size_t most = kJsonLimit;
    for (const auto &l : routeLimits())
        most = std::max(most, l.second);
    return most;
}

void envelope(httplib::Response &res, int code, const QString &message)
{
    const QJsonObject o{{QStringLiteral("code"), code},
                        {QStringLiteral("message"), message},
                        {QStringLiteral("data"), QJsonValue::Null}};
    res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=utf-8");
}

} // namespace

namespace api {
void setBodyLimit(const char *path, size_t bytes)
{
    routeLimits()[path] = bytes;
}
} // namespace api

void raiseOpenFileLimit()
{
    // Every connection is a file descriptor; the usual soft limit of 1024
    // would refuse clients long before the pool is busy.
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }
}

void configureHttp(httplib::Server &http, int *listenSocket)
{
    http.new_task_queue = [] { return new ElasticPool(8, kMaxThreads); };
    // Headers and body leave in separate writes; with Nagle on, the second
    // waits for the client's delayed ACK (~40 ms) on every kept-alive request.
    http.set_tcp_nodelay(true);
    http.set_keep_alive_max_count(1000);
    http.set_keep_alive_timeout(5);
    http.set_read_timeout(5, 0);
    http.set_write_timeout(10, 0);
    // The library's default turns on SO_REUSEPORT, which would let a second
    // server share a busy port silently; a taken port must be an error.
    http.set_socket_options([listenSocket](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        *listenSocket = sock;
    });

    // Body limits before the body is read: small for forms, larger for JSON,
    // large only where a route asked for it (uploads).
    http.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &res) {
        if (req.method == "GET" || req.method == "HEAD" || req.method == "OPTIONS")
            return httplib::Server::HandlerResponse::Unhandled;
        size_t limit = req.get_header_value("Content-Type").find("application/json") != std::string::npos ? kJsonLimit
                                                                                                          : kFormLimit;
        const auto it = routeLimits().find(req.path);
        if (it != routeLimits().end())
            limit = std::max(limit, it->second);
        const bool chunked = req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
        const std::string length = req.get_header_value("Content-Length");
        const size_t declared = length.empty() ? 0 : size_t(std::strtoull(length.c_str(), nullptr, 10));
        if (declared <= limit && !(chunked && limit <= kJsonLimit))
            return httplib::Server::HandlerResponse::Unhandled;
        // The body stays unread, so the connection cannot carry another request.
        res.status = 413;
        res.set_header("Connection", "close");
        envelope(res, 413, QStringLiteral("提交的内容过大！"));
        return httplib::Server::HandlerResponse::Handled;
    });

    http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (!res.body.empty())
            return;
        if (res.status == 404)
            envelope(res, 404, QStringLiteral("接口不存在"));
        else if (res.status == 413)
            envelope(res, 413, QStringLiteral("提交的内容过大！"));
        else if (res.status >= 400)
            envelope(res, res.status, QStringLiteral("请求无效"));
    });
}

void finishHttp(httplib::Server &http, int listenSocket)
{
    // Bodies without a length (chunked) stop here at the latest.
    http.set_payload_max_length(largestLimit());
    // The library listens with a queue of 5; dozens of clients connecting
    // at once would see SYN retries (1 s) and resets. listen() again only
    // changes the queue length of the bound socket.
    if (listenSocket >= 0)
        ::listen(listenSocket, SOMAXCONN);
}
