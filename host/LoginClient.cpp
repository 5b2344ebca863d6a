/*
 * Talks to the application server for the host's login and logout, and turns the replies into
 * LoginResult values or session state in DataCenter. send() posts the JSON credentials without
 * blocking, and read() sorts the finished reply. login() joins the two through a local event loop,
 * while ConnectingDialog calls them separately. After an Ok result, applySession() copies the data
 * map into DataCenter, and logout() later sends the headers it stored.
 */
#include "LoginClient.h"

#include "DataCenter.h"
#include "HostSettings.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrl>

namespace {

QUrl loginUrl(const QString &baseUrl)
{
    QString base = baseUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base.append(QLatin1Char('/'));
    return QUrl(base + QStringLiteral("host/login"));
}

} // namespace

QNetworkReply *LoginClient::send(QNetworkAccessManager *nam, const QString &baseUrl, const QString &phone,
                                 const QString &password, LoginResult *invalid)
{
    const QUrl url = loginUrl(baseUrl);
    // An address without scheme or host is rejected before any network use, so the caller can
    // report it at once instead of retrying.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        if (invalid) {
            invalid->status = LoginResult::Unreachable;
            invalid->message = QStringLiteral("服务器地址无效：%1").arg(baseUrl);
        }
        return nullptr;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(HostSettings::RequestTimeoutMs);
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("phone"), phone}, {QStringLiteral("password"), password}})
            .toJson(QJsonDocument::Compact);
    QNetworkReply *reply = nam->post(request, body);
    // The reply is the context object, so this handler goes away with the reply.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
        // Only the development hosts named in the settings may skip checks.
        if (HostSettings::allowTlsErrorsFor(reply->url().host()))
            reply->ignoreSslErrors(errors);
    });
    // A server that takes the connection and never answers, or answers a
    // byte at a time, must not hold the start of the client forever.
    auto *deadline = new QTimer(reply);
    // The timer is a child of the reply and dies with it. Its abort gives OperationCanceledError,
    // which unreachableReason() reports as a time-out.
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(HostSettings::RequestTimeoutMs);
    return reply;
}

QString LoginClient::unreachableReason(QNetworkReply *reply)
{
    switch (reply->error()) {
    case QNetworkReply::OperationCanceledError: // our own time-outs
    case QNetworkReply::TimeoutError:
        return QStringLiteral("超时");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("服务器未响应连接");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("连接被服务器断开");
    default:
        // Any other error falls back to Qt's own error text.
        return reply->errorString();
    }
}

LoginResult LoginClient::read(QNetworkReply *reply)
{
    LoginResult result;
    const QByteArray bytes = reply->readAll();
    const QNetworkReply::NetworkError netError = reply->error();
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl url = reply->url();

    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // HTTP status 0 means no HTTP answer arrived. This is checked before the body, so a connection
    // failure is always Unreachable whatever was read.
    if (httpStatus == 0) {
        result.status = LoginResult::Unreachable;
        result.message =
            QStringLiteral("无法连接服务器 %1（%2）").arg(url.toString(QUrl::RemovePath), unreachableReason(reply));
        return result;
    }
    // An answer that is not a JSON object with "code", such as an HTML error page, is BadReply.
    // The message names the HTTP status only when Qt flagged an error.
    if (!doc.isObject() || !doc.object().contains(QStringLiteral("code"))) {
        result.status = LoginResult::BadReply;
        result.message = netError != QNetworkReply::NoError ? QStringLiteral("服务器出错（HTTP %1）").arg(httpStatus)
                                                            : QStringLiteral("服务器返回的数据无法识别");
        return result;
    }
    const QJsonObject env = doc.object();
    // Going through toVariant lets the code arrive as either the number 200 or the string "200";
    // both give 200.
    const int code = env.value(QStringLiteral("code")).toVariant().toInt();
    const QString message = env.value(QStringLiteral("message")).toString();
    if (code != 200) {
        result.status = LoginResult::Refused;
        // The server's own message is shown when it sent one; otherwise a generic text carries the
        // code.
        result.message = message.isEmpty() ? QStringLiteral("登录失败（%1）").arg(code) : message;
        return result;
    }
    const QJsonValue data = env.value(QStringLiteral("data"));
    // Code 200 still fails without a data object holding a non-empty token, so an Ok result always
    // carries one.
    if (!data.isObject() || data.toObject().value(QStringLiteral("token")).toString().isEmpty()) {
        result.status = LoginResult::BadReply;
        result.message = QStringLiteral("服务器返回的数据无法识别");
        return result;
    }
    result.status = LoginResult::Ok;
    result.message = message;
    result.data = data.toObject().toVariantMap();
    return result;
}

LoginResult LoginClient::login(const QString &baseUrl, const QString &phone, const QString &password)
{
    QNetworkAccessManager nam;
    LoginResult invalid;
    QNetworkReply *reply = send(&nam, baseUrl, phone, password, &invalid);
    if (!reply)
        return invalid;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply already finished here has sent its signal, so waiting on it would never return.
    if (!reply->isFinished())
        loop.exec();
    const LoginResult result = read(reply);
    reply->deleteLater();
    return result;
}

void LoginClient::applySession(const QVariantMap &data, const QString &baseUrl)
{
    DataCenter::CompanyID = data.value(QStringLiteral("companyid")).toString();
    DataCenter::CityID = data.value(QStringLiteral("cityid")).toString();
    DataCenter::YongHuID = data.value(QStringLiteral("yonghuid")).toString();
    DataCenter::UserPhoneNumber = data.value(QStringLiteral("phone")).toString();
    DataCenter::JointSaleCompanyId = data.value(QStringLiteral("jointSaleCompanyId")).toString();
    DataCenter::CorvanCityId = data.value(QStringLiteral("corvanCityId")).toString();
    DataCenter::isManager = data.value(QStringLiteral("ismanager")).toBool();
    DataCenter::isJointSaleManger = data.value(QStringLiteral("isJointSaleManager")).toBool();
    DataCenter::UserOnline = true;
    // These headers are what later platform requests copy, such as recordView() and logout().
    DataCenter::HttpHeadMap = data.value(QStringLiteral("headers")).toMap();

    const QString cookie = data.value(QStringLiteral("cookie")).toString();
    // The cookie is kept both as the raw string and as parsed cookies. A parsed cookie without
    // domain or path gets the login host and "/", so it applies to that whole host.
    DataCenter::CookieVar = cookie;
    DataCenter::CookieWeb.clear();
    const QString host = QUrl(baseUrl).host();
    for (QNetworkCookie c : QNetworkCookie::parseCookies(cookie.toUtf8())) {
        if (c.domain().isEmpty())
            c.setDomain(host);
        if (c.path().isEmpty())
            c.setPath(QStringLiteral("/"));
        DataCenter::CookieWeb.append(c);
    }
    DataCenter::KVFUCNTIONPASSWORD = HostSettings::ScramblerUnlockValue;
}

void LoginClient::logout(const QString &baseUrl)
{
    // With no stored headers no session was applied, and nothing is sent.
    if (DataCenter::HttpHeadMap.isEmpty())
        return;
    QNetworkAccessManager nam;
    QNetworkRequest request(
        QUrl(baseUrl + (baseUrl.endsWith(QLatin1Char('/')) ? "" : "/") + QStringLiteral("host/logout")));
    for (auto it = DataCenter::HttpHeadMap.cbegin(); it != DataCenter::HttpHeadMap.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // This 2 s transfer limit is what bounds the blocking wait below.
    request.setTransferTimeout(2000);
    QNetworkReply *reply = nam.post(request, QByteArray());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The loop returns only after finished, so the reply can be deleted at once, before nam goes
    // out of scope.
    delete reply;
}
