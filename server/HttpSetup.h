#pragma once

namespace httplib {
class Server;
}

// Threads, time-outs, no-delay, body limits and error envelopes of the
// server; listenSocket receives the listening socket once it is made.
void configureHttp(httplib::Server &http, int *listenSocket);
// After binding and after the routes registered: a listen queue deep
// enough for bursts of clients, and the largest body any route accepts.
void finishHttp(httplib::Server &http, int listenSocket);
void raiseOpenFileLimit();
