// Platform server under load: requests per second and p50/p99 latency of a
// small authenticated read at 1, 8 and 64 clients, on kept-alive and on new
// connections, then the same probe while 8 clients trickle their headers and
// 1,000 connections sit idle. Starts the real kv_server (beside this program
// or in KV_BIN_DIR) on a free loopback port with a fresh data folder.
//
//   bench_server [seconds-per-phase]   (default 2)
//
// The baseline is the new-connection figure of the same run: a kept-alive
// connection should cost no more than a fresh one.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Set by main from the port in kv_server's startup line; it stays 0 until that line is matched,
// and connectTo dials it on loopback.
int g_port = 0;
// Session token from login, sent as the token header by smallRead; main stops the run if it comes
// back empty.
std::string g_token;

// Returns a blocking descriptor that the caller must close, or -1 if socket or connect fails.
int connectTo()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(g_port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    int yes = 1;
    // Without TCP_NODELAY, Nagle's algorithm could hold back tiny request writes and inflate the
    // measured latency; the results of both setsockopt calls are ignored.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    timeval tv{10, 0};
    // A 10 s receive timeout makes a stalled recv fail, so readResponse returns empty and the
    // request counts as a failure instead of hanging a thread.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    return fd;
}

bool sendAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        // send may write only part of the buffer, hence the loop; MSG_NOSIGNAL turns a write to a
        // closed peer into an error return rather than a SIGPIPE.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Reads one response; returns its body or an empty string on failure.
// closing tells whether the server ends the connection after it.
std::string readResponse(int fd, bool *closing = nullptr)
{
    std::string buf;
    char chunk[4096];
    size_t headerEnd = std::string::npos;
    size_t length = 0;
    for (;;) {
        // The header block is parsed once, when the blank line first appears in the buffer; after
        // that only the body length matters.
        if (headerEnd == std::string::npos) {
            headerEnd = buf.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                std::string lower = buf.substr(0, headerEnd);
                std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
                const size_t at = lower.find("content-length:");
                // 15 is the length of "content-length:", and stoul skips the space after it, so
                // "Content-Length: 42" gives 42; a missing header means an empty body.
                length = at == std::string::npos ? 0 : std::stoul(lower.substr(at + 15));
                if (closing)
                    *closing = lower.find("connection: close") != std::string::npos;
            }
        }
        // Bytes past the body are dropped, which is harmless here because each connection has only
        // one request in flight.
        if (headerEnd != std::string::npos && buf.size() >= headerEnd + 4 + length)
            return buf.substr(headerEnd + 4, length);
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        // A closed peer (0) or any error, including the receive timeout, returns empty, which
        // callers treat as failure.
        if (n <= 0)
            return std::string();
        buf.append(chunk, size_t(n));
    }
}

std::string smallRead(bool keepAlive)
{
    // Without keepAlive, Connection: close asks the server to end the connection after its
    // response.
    return "GET /apiv3_0_1/ArCheckApplyRecordCtr/isSetPrime HTTP/1.1\r\nHost: 127.0.0.1\r\ntoken: " + g_token +
           (keepAlive ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n");
}

struct Result
{
    // perSecond, p50 and p99 count only successful requests; latencies are in milliseconds.
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
    long requests = 0;
    long failures = 0;
};

Result probe(int clients, bool keepAlive, double seconds)
{
    // Each thread appends only to its own vector, lat[c], so no locking is needed; failures is
    // atomic because all threads share it.
    std::vector<std::vector<double>> lat{size_t(clients)};
    std::atomic<long> failures{0};
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            const std::string req = smallRead(keepAlive);
            int fd = -1;
            // Bounded by time and by count.
            for (int i = 0; i < 200000 && Clock::now() < end; ++i) {
                // t0 is taken before any reconnect, so on new connections the latency includes the
                // TCP handshake.
                const auto t0 = Clock::now();
                if (fd < 0)
                    fd = connectTo();
                bool closing = false;
                // Success means a complete response whose body contains "code":200.
                bool ok =
                    fd >= 0 && sendAll(fd, req) && readResponse(fd, &closing).find("\"code\":200") != std::string::npos;
                // The socket is dropped when keep-alive is off, after a failure (the stream state
                // is unknown), or when the server announced close; the next iteration reconnects.
                if (!keepAlive || !ok || closing) {
                    if (fd >= 0)
                        ::close(fd);
                    fd = -1;
                }
                // Failures are counted but add no latency sample.
                if (!ok) {
                    ++failures;
                    continue;
                }
                lat[size_t(c)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            if (fd >= 0)
                ::close(fd);
        });
    }
    for (auto &t : threads)
        t.join();
    // took runs until the last thread joins, so a request finishing after the deadline is inside
    // the divisor.
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto &l : lat)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    Result r;
    r.requests = long(all.size());
    r.failures = failures;
    // Throughput is successful samples over wall time: 9000 samples in 2.0 s give 4500 req/s.
    r.perSecond = all.size() / took;
    if (!all.empty()) {
        r.p50 = all[all.size() / 2];
        // The p99 index is floor(n * 0.99) clamped to n - 1: 150 samples give index 148, 50 give
        // 49.
        r.p99 = all[std::min(all.size() - 1, size_t(all.size() * 0.99))];
    }
    return r;
}

void print(const char *label, const Result &r)
{
    std::printf("%-44s %9.0f req/s   p50 %7.2f ms   p99 %7.2f ms   (%ld requests, %ld failed)\n", label, r.perSecond,
                r.p50, r.p99, r.requests, r.failures);
    std::fflush(stdout);
}

// Logs in once on a one-shot connection and returns the value between "token":" and the next
// quote, or empty on connect failure or a reply without a token.
std::string login()
{
    const std::string body = "phone=13800000000&password=123456";
    const int fd = connectTo();
    if (fd < 0)
        return std::string();
    sendAll(fd, "POST /host/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                "Connection: close\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body);
    const std::string reply = readResponse(fd);
    ::close(fd);
    const size_t at = reply.find("\"token\":\"");
    if (at == std::string::npos)
        return std::string();
    // 9 is the length of "token":".
    return reply.substr(at + 9, reply.find('"', at + 9) - at - 9);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atof gives 0 for text that is not a number, so the floor makes such an argument a 0.5 s
    // phase.
    const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 2.0;

    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0) {
        // Raises the soft descriptor limit to the hard limit, because the hostile phase holds over
        // 1,000 sockets plus the probe's own.
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }

    const QString binDir = qEnvironmentVariable("KV_BIN_DIR", QCoreApplication::applicationDirPath());
    QTemporaryDir data;
    QProcess server;
    // Merged channels let the listening line be found on either stream and make the failure
    // message show all the startup output.
    server.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the server choose a free port, which is then read from its output.
    server.start(QDir(binDir).filePath(QStringLiteral("kv_server")),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), data.path()});
    QString out;
    const QRegularExpression listening(QStringLiteral("listening on http://127.0.0.1:(\\d+)/"));
    QDeadlineTimer deadline(120000);
    // Output is accumulated because the listening line may arrive split across reads; the loop
    // ends early if the process exits with nothing left to read.
    while (!deadline.hasExpired() && g_port == 0) {
        if (!server.waitForReadyRead(200) && server.state() == QProcess::NotRunning)
            break;
        out += QString::fromUtf8(server.readAll());
        const auto m = listening.match(out);
        if (m.hasMatch())
            g_port = m.captured(1).toInt();
    }
    if (g_port == 0) {
        std::fprintf(stderr, "kv_server did not start: %s\n", qPrintable(out));
        return 1;
    }
    g_token = login();
    if (g_token.empty()) {
        std::fprintf(stderr, "demo login failed\n");
        return 1;
    }
    std::printf("small read: GET isSetPrime with the session header, %.1f s per phase\n\n", seconds);

    // The result is discarded; the short run only primes the server and the connections.
    probe(4, true, 0.3); // warm-up
    Result keptOne, freshOne;
    for (int clients : {1, 8, 64}) {
        const Result kept = probe(clients, true, seconds);
        const Result fresh = probe(clients, false, seconds);
        print(QStringLiteral("%1 client(s), kept-alive").arg(clients).toUtf8().constData(), kept);
        print(QStringLiteral("%1 client(s), new connections").arg(clients).toUtf8().constData(), fresh);
        // Only the 1-client pair feeds the ratio line below.
        if (clients == 1) {
            keptOne = kept;
            freshOne = fresh;
        }
    }
    // The ratio is printed as 0 when no fresh request succeeded, so there is no division by a zero
    // p50.
    std::printf("\nkept-alive p50 / new-connection p50 at 1 client: %.2f (goal: within 2 ms, difference %.2f ms)\n\n",
                freshOne.p50 > 0 ? keptOne.p50 / freshOne.p50 : 0.0, keptOne.p50 - freshOne.p50);

    // Hostile clients: 1,000 idle connections and 8 that send one header byte
    // every 200 ms, all open while the probe runs.
    std::vector<int> idle;
    // Failed connects are skipped, so idle.size() can be below 1,000.
    for (int i = 0; i < 1000; ++i) {
        const int fd = connectTo();
        if (fd >= 0)
            idle.push_back(fd);
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> tricklers;
    for (int t = 0; t < 8; ++t) {
        // Each trickler sends the request line and a header name one byte per 200 ms, then 'a'
        // bytes without end, never finishing its headers; it stops on the flag or when a send
        // fails.
        tricklers.emplace_back([&stop] {
            const int fd = connectTo();
            const std::string text = "GET /apiv3_0_1/ArCheckApplyRecordCtr/isSetPrime HTTP/1.1\r\nX-Slow: ";
            size_t i = 0;
            while (fd >= 0 && !stop) {
                if (!sendAll(fd, std::string(1, i < text.size() ? text[i] : 'a')))
                    break;
                ++i;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            if (fd >= 0)
                ::close(fd);
        });
    }
    // The pause gives the hostile connections time to open and start trickling before measuring.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double stalledSeconds = std::min(seconds, 1.2); // inside the server's 5 s idle time
    const Result kept = probe(1, true, stalledSeconds);
    const Result fresh = probe(1, false, stalledSeconds);
    const Result kept8 = probe(8, true, stalledSeconds);
    stop = true;
    for (auto &t : tricklers)
        t.join();
    int stillOpen = 0;
    for (int fd : idle) {
        char c;
        // A non-blocking peek failing with EAGAIN means the connection is still open with nothing
        // sent; EOF or data means the server closed it or answered.
        const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            ++stillOpen;
        ::close(fd);
    }
    std::printf("with 8 trickling and %zu idle connections open (%d still open after the probe):\n", idle.size(),
                stillOpen);
    print("  1 client, kept-alive", kept);
    print("  1 client, new connections", fresh);
    print("  8 clients, kept-alive", kept8);

    // terminate sends SIGTERM and waits up to 10 s; QTemporaryDir removes the data folder when
    // main returns.
    server.terminate();
    server.waitForFinished(10000);
    return 0;
}
