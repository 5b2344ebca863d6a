#pragma once

#include <QString>
#include <QVariantMap>

// The host's own login call, "host/login" on the application server.
struct LoginResult
{
    enum Status {
        Ok,
        Unreachable,  // no answer: server down, wrong address, time-out
        Refused,      // the server answered and said no (wrong password, ...)
        BadReply      // an answer that is not the platform's envelope
    };
    Status status = BadReply;
    QString message;  // what to tell the user
    QVariantMap data; // the envelope's data on success
};

class QNetworkAccessManager;
class QNetworkReply;

class LoginClient
{
public:
    // Blocks in a local event loop until the reply or the host's time-out.
    static LoginResult login(const QString &baseUrl, const QString &phone, const QString &password);
    // The same call without blocking: sends it on nam (nullptr with the
    // reason in *invalid when the address is unusable) ...
    static QNetworkReply *send(QNetworkAccessManager *nam, const QString &baseUrl, const QString &phone,
                               const QString &password, LoginResult *invalid);
    // ... and reads its finished reply.
    static LoginResult read(QNetworkReply *reply);
    // Why a reply got no answer, in words for the user.
    static QString unreachableReason(QNetworkReply *reply);
    // Fills the session of kv_base from a successful login.
    static void applySession(const QVariantMap &data, const QString &baseUrl);
    // Ends the session on the server ("host/logout"); waits at most 2 s.
    static void logout(const QString &baseUrl);
};
