/*
 * Sends the application's HTTP calls and turns their JSON envelopes into signals. request,
 * requestBody and postForm store the call in members (URL, method, body) and attach DataCenter's
 * shared headers and cookie. They send through the object's own manager, whose finished signal
 * runs loadResult. loadResult checks for transport errors and truncated bodies, then decodes the
 * envelope, on a pool thread when it is large, and hands it to handleEnvelope. handleEnvelope
 * emits loadSuccess or reports a failure, and may re-send once to follow a moved page. Uploads and
 * downloads each use a separate manager that is deleted after its reply; finished, refused and
 * failed transfers end with loadFinish, after which listeners may delete the object.
 */
#include "NetRequestObjecet.h"

#include "AlertWidget.h"
#include "Base_URL.h"
#include "CommonSignalTool.h"
#include "DataCenter.h"
#include "HostSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

namespace {

// Text of a form value; false for types a form cannot carry.
bool formValueText(const QVariant &v, QString *out)
{
    // Only strings, integers, floating numbers and booleans yield text. Lists, maps, null and any
    // other type return false, and the callers leave them out of the form.
    switch (v.userType()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        *out = v.toString();
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        *out = QString::number(v.toDouble(), 'g', 6);
        return true;
    case QMetaType::Bool:
        *out = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    default:
        return false;
    }
}

// Replies above this size are parsed on a pool thread: reading a few
// megabytes of JSON takes the GUI thread well past a frame.
constexpr int kParseOnWorkerBytes = 256 * 1024;

// Serialises params as compact JSON for a request body. Lists, maps, a list of maps and Qt JSON
// types become JSON text, and a string is sent as its UTF-8 bytes unchanged. Any other type gives
// an empty array, which request then sends as no body.
QByteArray jsonText(const QVariant &params)
{
    const int t = params.userType();
    if (t == QMetaType::QVariantList || t == QMetaType::QStringList)
        return QJsonDocument(QJsonArray::fromVariantList(params.toList())).toJson(QJsonDocument::Compact);
    if (t == QMetaType::QVariantMap)
        return QJsonDocument(QJsonObject::fromVariantMap(params.toMap())).toJson(QJsonDocument::Compact);
    if (t == QMetaType::QString)
        return params.toString().toUtf8();
    if (t == qMetaTypeId<QList<QVariantMap>>()) {
        QJsonArray a;
        for (const QVariantMap &m : params.value<QList<QVariantMap>>())
            a.append(QJsonObject::fromVariantMap(m));
        return QJsonDocument(a).toJson(QJsonDocument::Compact);
    }
    if (t == QMetaType::QJsonObject)
        return QJsonDocument(params.toJsonObject()).toJson(QJsonDocument::Compact);
    if (t == QMetaType::QJsonArray)
        return QJsonDocument(params.toJsonArray()).toJson(QJsonDocument::Compact);
    if (t == QMetaType::QJsonDocument)
        return params.toJsonDocument().toJson(QJsonDocument::Compact);
    return QByteArray();
}

// Gates scramble and unscramble. An empty configured unlock value refuses every password;
// otherwise either the given password or DataCenter's stored function password must equal it.
bool unlocked(const QString &password)
{
    const QString &key = HostSettings::ScramblerUnlockValue;
    if (key.isEmpty())
        return false;
    return password == key || DataCenter::KVFUCNTIONPASSWORD == key;
}

bool hasLineBreak(const QString &text)
{
    // Carriage return, line feed and NUL all count, since each can split or cut a header line.
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

// Dynamic property set on a reply that applyDeadline aborted. Both that abort and a stall end as
// OperationCanceledError, so transferErrorText needs it to tell them apart.
const char *const kDeadlineProperty = "kvDeadlineHit";

// Flips the bit worth 8 in every byte. Applying it twice gives the input back, which is what lets
// unscramble undo scramble.
QByteArray xor8(QByteArray bytes)
{
    for (char &c : bytes)
        c = char(c ^ 8);
    return bytes;
}

} // namespace

NetRequestObjecet::NetRequestObjecet(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("NetRequestObjecet"));
    // Owned by this object rather than by the page: the manager and its
    // replies then never outlive the object whose slots handle them.
    m_manager = new QNetworkAccessManager(this);
    // All replies of this manager, and only these, come to loadResult; uploads and downloads use
    // managers of their own.
    connect(m_manager, &QNetworkAccessManager::finished, this, &NetRequestObjecet::loadResult);
    acceptAllowedTlsErrors(m_manager);
}

NetRequestObjecet::~NetRequestObjecet() = default;

QNetworkAccessManager *NetRequestObjecet::manager() const
{
    return m_manager.data();
}

void NetRequestObjecet::acceptAllowedTlsErrors(QNetworkAccessManager *manager)
{
#ifndef QT_NO_SSL
    // The lambda's context object is the manager itself, so the connection ends with that manager.
    connect(manager, &QNetworkAccessManager::sslErrors, manager,
            [](QNetworkReply *reply, const QList<QSslError> &errors) {
                // Verified by default; only named development hosts may
                // present certificates we cannot check.
                if (reply && HostSettings::allowTlsErrorsFor(reply->url().host()))
                    reply->ignoreSslErrors(errors);
            });
#else
    Q_UNUSED(manager)
#endif
}

bool NetRequestObjecet::checkUrl(const QString &url) const
{
    // A URL containing one of these fragments anywhere, even in its query, triggers the error
    // alert.
    if (url.contains(QLatin1String("192.")) || url.contains(QLatin1String("test01.")) ||
        url.contains(QLatin1String("test02."))) {
        AlertWidget::error(QStringLiteral("接口使用错误！"));
        return false;
    }
    return true;
}

void NetRequestObjecet::applyTransportPolicy(QNetworkRequest &req)
{
    // A stalled transfer ends as OperationCanceledError, i.e. a network
    // error: no waiting overlay stays up forever.
    if (HostSettings::RequestTimeoutMs > 0)
        req.setTransferTimeout(HostSettings::RequestTimeoutMs);
}

void NetRequestObjecet::applyDeadline(QNetworkReply *reply)
{
    if (!reply || HostSettings::RequestDeadlineMs <= 0)
        return;
    // The stall time-out never fires while bytes keep arriving, however
    // slowly; this one ends the whole exchange.
    auto *timer = new QTimer(reply);
    // The timer is a child of the reply and dies with it. If the reply has already finished, the
    // isRunning check keeps a late tick from marking it.
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply] {
        if (reply->isRunning()) {
            reply->setProperty(kDeadlineProperty, true);
            reply->abort();
        }
    });
    timer->start(HostSettings::RequestDeadlineMs);
}

QString NetRequestObjecet::transferErrorText(QNetworkReply *reply)
{
    if (!reply)
        return QString();
    // Only our own timers cancel a transfer: a stall or the deadline.
    if (reply->property(kDeadlineProperty).toBool())
        return QStringLiteral("网络请求超时（超过%1秒未完成）").arg(HostSettings::RequestDeadlineMs / 1000);
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return QStringLiteral("网络请求超时（%1秒无响应）").arg(HostSettings::RequestTimeoutMs / 1000);
    return reply->errorString();
}

QString NetRequestObjecet::unsafeHeaderReason()
{
    // A line break would end the header and start a new one on the wire.
    // The value is never quoted: it may be a token.
    for (auto it = DataCenter::HttpHeadMap.cbegin(); it != DataCenter::HttpHeadMap.cend(); ++it) {
        if (hasLineBreak(it.key()) || hasLineBreak(it.value().toString())) {
            // The rejected header's name goes into the message with line breaks turned to spaces
            // and NUL removed, so the message itself stays on one line.
            QString name = it.key();
            name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            return QStringLiteral("请求头[%1]含有换行符，已拒绝发送").arg(name.remove(QChar(0)).trimmed());
        }
    }
    const QVariant &cookie = DataCenter::CookieVar;
    bool badCookie = false;
    // The cookie is checked in each of the three shapes prepareHeaders accepts: a cookie list, a
    // single cookie, or text. For cookie objects only the name and value are checked.
    if (cookie.userType() == qMetaTypeId<QList<QNetworkCookie>>()) {
        for (const QNetworkCookie &c : cookie.value<QList<QNetworkCookie>>())
            badCookie = badCookie || hasLineBreak(QString::fromLatin1(c.toRawForm(QNetworkCookie::NameAndValueOnly)));
    } else if (cookie.userType() == qMetaTypeId<QNetworkCookie>()) {
        badCookie = hasLineBreak(
            QString::fromLatin1(cookie.value<QNetworkCookie>().toRawForm(QNetworkCookie::NameAndValueOnly)));
    } else {
        badCookie = hasLineBreak(cookie.toString());
    }
    if (badCookie)
        return QStringLiteral("Cookie含有换行符，已拒绝发送");
    return QString();
}

bool NetRequestObjecet::prepareHeaders(QNetworkRequest &req, QString *why) const
{
    // The refusal happens before any header is set, so a request either carries all of
    // DataCenter's headers or is not sent.
    const QString reason = unsafeHeaderReason();
    if (!reason.isEmpty()) {
        if (why)
            *why = reason;
        return false;
    }
    for (auto it = DataCenter::HttpHeadMap.cbegin(); it != DataCenter::HttpHeadMap.cend(); ++it)
        req.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    req.setRawHeader("dump", "3");
    const QVariant &cookie = DataCenter::CookieVar;
    if (cookie.userType() == qMetaTypeId<QList<QNetworkCookie>>()) {
        // A cookie list goes through Qt's cookie header, which Qt formats; a single cookie is
        // wrapped in a one-item list to take the same path.
        req.setHeader(QNetworkRequest::CookieHeader, cookie);
    } else if (cookie.userType() == qMetaTypeId<QNetworkCookie>()) {
        req.setHeader(QNetworkRequest::CookieHeader,
                      QVariant::fromValue(QList<QNetworkCookie>{cookie.value<QNetworkCookie>()}));
    } else if (cookie.isValid() && !cookie.toString().isEmpty()) {
        // The host may keep the cookie as ready header text.
        req.setRawHeader("Cookie", cookie.toString().toUtf8());
    }
    applyTransportPolicy(req);
    return true;
}

// Each failure goes out twice: loadFail to this object's listeners, and a "request_fail" notice
// with the current message, alert flag and URL to the application-wide signal tool.
void NetRequestObjecet::reportFailure(int code, const QString &msg)
{
    // Taken first: a loadFail handler may delete us.
    const QVariantMap notice{{QStringLiteral("code"), code},
                             {QStringLiteral("message"), m_message},
                             {QStringLiteral("isShowAlert"), m_showAlert},
                             {QStringLiteral("url"), m_url}};
    emit loadFail(code, msg);
    CommonSignalTool::Instance()->send_reviceMsg(QStringLiteral("request_fail"), notice, nullptr);
}

void NetRequestObjecet::refuseLater(const QString &reason)
{
    m_message = reason;
    m_rawBytes = reason.toUtf8();
    // Queued, so a refused call first returns nullptr to its caller. Its failure and loadFinish
    // then arrive later from the event loop, in the same order a failed reply would give them.
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            reportFailure(0, reason);
            emit loadFinish();
        },
        Qt::QueuedConnection);
}

bool NetRequestObjecet::isFollowingRedirect() const
{
    // True while a re-send that handleEnvelope started for a moved page is still in flight;
    // loadResult clears m_redirectReply when that reply comes back.
    return m_redirectReply && m_redirectReply->isRunning();
}

bool NetRequestObjecet::event(QEvent *e)
{
    // A caller that deletes us on the first loadFinish() of a redirect page
    // still gets the reply of the re-sent request; we go after that one.
    if (e->type() == QEvent::DeferredDelete && isFollowingRedirect()) {
        // The deletion is swallowed, not queued again; endReply issues a fresh deleteLater once
        // the redirect reply has finished.
        m_deleteAfterRedirect = true;
        return true;
    }
    return QObject::event(e);
}

QNetworkReply *NetRequestObjecet::send(const QNetworkRequest &req, int method, const QByteArray &body)
{
    QNetworkReply *reply = nullptr;
    // Get, Delete and Put map to their own verbs. Any other method value, Post included, is sent
    // as a POST with the body.
    switch (method) {
    case Get:
        reply = m_manager->get(req);
        break;
    case Delete:
        reply = m_manager->deleteResource(req);
        break;
    case Put:
        reply = m_manager->put(req, body);
        break;
    default:
        reply = m_manager->post(req, body);
    }
    // Every reply sent here gets the overall deadline as well as the stall time-out set through
    // prepareHeaders.
    applyDeadline(reply);
    return reply;
}

// Percent-encodes only the five characters that would break the pair structure or the URL;
// everything else, spaces and non-ASCII included, passes through unchanged. Example: "a&b=c+1"
// becomes "a%26b%3Dc%2B1".
QString NetRequestObjecet::escapeFormText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '%':
            out += QLatin1String("%25");
            break;
        case '&':
            out += QLatin1String("%26");
            break;
        case '=':
            out += QLatin1String("%3D");
            break;
        case '+':
            out += QLatin1String("%2B");
            break;
        case '#':
            out += QLatin1String("%23");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Builds "key=value" pairs joined by "&" in the map's key order, dropping values that
// formValueText rejects. Example: {id: 5, ok: true, tags: [...]} gives "id=5&ok=1".
QString NetRequestObjecet::formPairs(const QVariantMap &params)
{
    QStringList pairs;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        QString value;
        if (!formValueText(it.value(), &value))
            continue;
        pairs << QStringLiteral("%1=%2").arg(escapeFormText(it.key()), escapeFormText(value));
    }
    return pairs.join(QLatin1Char('&'));
}

QNetworkReply *NetRequestObjecet::request(const QString &url, const QVariant &params, int method, int contentKind,
                                          bool newApi)
{
    m_url = url;
    m_method = method;
    m_contentKind = contentKind;
    m_newApi = newApi;
    // Only a fresh call resets the redirect allowance to one. During a re-send m_resending keeps
    // the decremented count, so a moved page that moves again is not followed.
    if (!m_resending)
        m_redirectsLeft = 1;
    if (!m_manager)
        return nullptr;
    checkUrl(url);

    QNetworkRequest req;
    QString refused;
    // Headers are checked first, but a refusal is acted on only after the URL and body are stored,
    // so m_url and m_body describe the refused call too.
    const bool headersOk = prepareHeaders(req, &refused);
    if (contentKind == Form)
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    else if (contentKind == Json)
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));

    QString pairs;
    QByteArray json;
    if (contentKind == Form)
        pairs = formPairs(params.toMap());
    else
        json = jsonText(params);

    QString finalUrl = url;
    QByteArray body;
    if (method == Get || method == Delete) {
        if (!pairs.isEmpty())
            finalUrl += (finalUrl.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + pairs;
    } else {
        // Other methods send the JSON text when there is any, else the form pairs for Form, else
        // nothing.
        body = !json.isEmpty() ? json : (contentKind == Form ? pairs.toUtf8() : QByteArray());
    }
    req.setUrl(QUrl(finalUrl));
    m_url = finalUrl;
    m_body = body;
    if (!headersOk) {
        refuseLater(refused);
        return nullptr;
    }
    return send(req, method, body);
}

QNetworkReply *NetRequestObjecet::requestBody(const QString &url, const QByteArray &body, int method)
{
    m_url = url;
    // Only GET keeps its own method; every other method becomes POST, and a GET drops the body.
    m_method = method == Get ? Get : Post;
    m_contentKind = Form;
    if (!m_resending)
        m_redirectsLeft = 1;
    if (!m_manager)
        return nullptr;
    checkUrl(url);

    QNetworkRequest req(QUrl{url});
    QString refused;
    const bool headersOk = prepareHeaders(req, &refused);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    m_body = m_method == Get ? QByteArray() : body;
    if (!headersOk) {
        refuseLater(refused);
        return nullptr;
    }
    return send(req, m_method, m_body);
}

QNetworkReply *NetRequestObjecet::postForm(const QString &url, const QVariantMap &params)
{
    return request(url, params, Post, Form);
}

void NetRequestObjecet::disableAlert()
{
    m_showAlert = false;
}

void NetRequestObjecet::setRawMode(bool raw)
{
    m_rawMode = raw;
}

void NetRequestObjecet::loadResult(QNetworkReply *reply)
{
    if (!reply || !m_manager)
        return;
    // Clearing this before the handlers run makes isFollowingRedirect false both for endReply and
    // for any deletion the handlers request.
    if (reply == m_redirectReply)
        m_redirectReply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        noteNetworkError(reply);
        reportFailure(0, transferErrorText(reply));
    } else if (m_rawBytes = reply->readAll(); isCutShort(reply, m_rawBytes)) {
        m_message = QStringLiteral("网络连接中断，数据接收不完整");
        m_rawBytes = m_message.toUtf8();
        reportFailure(0, m_message);
    } else {
        // Large bodies leave this function without calling endReply; decodeOnWorker calls it when
        // the decoded envelope comes back. Raw mode never decodes, so it stays on this thread at
        // any size.
        if (!m_rawMode && m_rawBytes.size() > kParseOnWorkerBytes) {
            decodeOnWorker(reply);
            return;
        }
        handleEnvelope(m_rawMode ? Envelope() : decodeEnvelope(m_rawBytes), EnvelopeMode::Request);
    }
    endReply(reply);
}

bool NetRequestObjecet::isCutShort(QNetworkReply *reply, const QByteArray &bytes)
{
    // A connection closed before the announced length arrived is not always
    // reported as an error; half an envelope must not pass for a reply. A
    // compressed body is announced by its compressed size, so only plain
    // bodies are measured.
    if (!reply->rawHeader("Content-Encoding").isEmpty())
        return false;
    bool ok = false;
    // Example: a Content-Length of 1000 with 600 bytes read counts as cut short. A missing or
    // unreadable header gives ok false, and the body is accepted.
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    return ok && announced > bytes.size();
}

void NetRequestObjecet::decodeOnWorker(QNetworkReply *reply)
{
    // m_decoding counts envelopes still on the pool; it is decremented just before the result is
    // handled.
    ++m_decoding;
    // The relay lives on this thread; the pool posts the result to it and
    // then its deletion, so it is alive whenever the result arrives. If we
    // are gone by then, the result is dropped with the relay.
    auto *relay = new QObject;
    const QPointer<NetRequestObjecet> self(this);
    const QPointer<QNetworkReply> guard(reply);
    const QByteArray bytes = m_rawBytes;
    // Only copies cross to the pool thread: the bytes, and QPointers that are read back on this
    // thread alone.
    QThreadPool::globalInstance()->start([relay, self, guard, bytes] {
        Envelope env = decodeEnvelope(bytes);
        QMetaObject::invokeMethod(
            relay,
            [self, guard, env = std::move(env)]() mutable {
                if (!self)
                    return;
                --self->m_decoding;
                self->handleEnvelope(env, EnvelopeMode::Request);
                // handleEnvelope may have deleted us through a signal, so the pointer is checked
                // again before the reply is ended.
                if (self)
                    self->endReply(guard);
            },
            Qt::QueuedConnection);
        relay->deleteLater();
    });
}

void NetRequestObjecet::endReply(QNetworkReply *reply)
{
    // A handler may delete us (and with us the manager owning the reply)
    // right away on loadFinish().
    const QPointer<NetRequestObjecet> self(this);
    const QPointer<QNetworkReply> guard(reply);
    emit loadFinish();
    // The reply is deleted later, not now, because this may run inside its own finished signal.
    if (guard)
        guard->deleteLater();
    // A deletion that event() held back during a redirect is carried out here, once no redirect
    // reply is left running.
    if (self && m_deleteAfterRedirect && !isFollowingRedirect())
        deleteLater();
}

void NetRequestObjecet::noteNetworkError(QNetworkReply *reply)
{
    // The status is 0 when the failure happened before any HTTP response, such as a refused
    // connection or a time-out.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_message = QStringLiteral("网络加载错误code: %1 \n错误信息：%2\n%3")
                    .arg(status)
                    .arg(transferErrorText(reply), reply->url().toString());
    m_rawBytes = m_message.toUtf8();
}

NetRequestObjecet::Envelope NetRequestObjecet::decodeEnvelope(const QByteArray &bytes)
{
    Envelope env;
    // Malformed or non-object JSON yields an empty object, so the code stays 0, data is undefined
    // and the message is empty.
    const QJsonObject envelope = QJsonDocument::fromJson(bytes).object();
    const QJsonValue codeValue = envelope.value(QStringLiteral("code"));
    // The code may arrive as a number or as a numeric string: " 200 " becomes 200, and a
    // non-numeric string becomes 0.
    if (codeValue.isDouble())
        env.code = codeValue.toInt();
    else if (codeValue.isString())
        env.code = codeValue.toString().trimmed().toInt();
    env.data = envelope.value(QStringLiteral("data"));
    env.message = envelope.value(QStringLiteral("message")).toString();
    // An IIS-style "Object moved" page names where the call went.
    if (env.code != 200 && bytes.contains("Object moved")) {
        static const QByteArray opening("<a href=\"");
        const int start = bytes.indexOf(opening);
        const int from = start + opening.size();
        const int end = start < 0 ? -1 : bytes.indexOf('"', from);
        if (end >= 0)
            env.movedTo = QString::fromUtf8(bytes.mid(from, end - from));
        env.moved = true;
    }
    return env;
}

void NetRequestObjecet::handleEnvelope(const Envelope &env, EnvelopeMode mode)
{
    // Raw mode skips all envelope handling and hands the unparsed bytes over; no loadFail is
    // reported for non-200 bodies.
    if (mode == EnvelopeMode::Request && m_rawMode) {
        emit loadSuccessFromExternalAPI(m_rawBytes);
        return;
    }
    const int code = env.code;
    QJsonValue data = env.data;
    m_message = env.message;
    // The URL this reply answers; a re-send below replaces m_url.
    const QString failedUrl = m_url;

    if (code == 200) {
        if (mode == EnvelopeMode::Upload) {
            emit fileUploadSuccess(m_message);
        } else {
            // Listeners of loadSuccess always get a value; a missing or null data field becomes an
            // empty string.
            if (data.isNull() || data.isUndefined())
                data = QString();
            emit loadSuccess(data);
        }
        return;
    }
    // 405 and 400 are handled only when the server sent a message. Without one they fall through
    // to the later branches and just reach reportFailure.
    if (code == 405 && !m_message.isEmpty()) {
        if (m_showAlert)
            AlertWidget::warn(m_message);
    } else if (code == 400 && !m_message.isEmpty()) {
        // A 400 with a message is treated as a lost session: the user is marked offline and a
        // re-login request is broadcast, but only when alerts are enabled.
        if (m_showAlert) {
            DataCenter::UserOnline = false;
            CommonSignalTool::Instance()->send_lostLogin(
                QVariantMap{{QStringLiteral("use"), QStringLiteral("again_login")},
                            {QStringLiteral("message"), m_message}},
                nullptr);
        }
    } else if (mode == EnvelopeMode::Upload) {
        if (m_showAlert)
            AlertWidget::error(QStringLiteral("上传文件失败！"));
    } else if (env.moved && !env.movedTo.isNull() && m_redirectsLeft > 0) {
        QString target = env.movedTo;
        if (target.size() > 1 && target.startsWith(QLatin1Char('/')))
            target.remove(0, 1);
        const QString base = Base_URL::AppServerBase();
        // With no configured base nothing is re-sent, and the allowance is kept.
        if (!base.isEmpty()) {
            --m_redirectsLeft;
            // m_resending keeps requestBody from resetting m_redirectsLeft for this re-send.
            m_resending = true;
            m_redirectReply = requestBody(QStringLiteral("%1%2").arg(base, target), QByteArray(), Post);
            m_resending = false;
        }
    }

    // The failure names the URL that failed, not the re-sent one.
    const QString nextUrl = m_url;
    m_url = failedUrl;
    // A non-200 reply is reported as a failure even when a re-send has started; the re-sent reply
    // later reports on its own.
    reportFailure(code, m_message);
    m_url = nextUrl;
}

QNetworkReply *NetRequestObjecet::uploadFile(const QString &url, const QString &filePath, const QString &fieldName,
                                             const QVariantMap &fields)
{
    m_url = url;
    m_method = Post;
    checkUrl(url);

    QNetworkRequest req(QUrl{url});
    QString refused;
    // Unlike request, the header check comes first here, so a refused upload never opens the file.
    if (!prepareHeaders(req, &refused)) {
        refuseLater(refused);
        return nullptr;
    }
    auto file = new QFile(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        // An unreadable file fails at once: the failure and loadFinish are emitted before the
        // nullptr return, not queued.
        delete file;
        m_message = QStringLiteral("文件打开失败！");
        reportFailure(0, m_message);
        emit loadFinish();
        return nullptr;
    }

    auto multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        QString value;
        if (!formValueText(it.value(), &value))
            continue;
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(it.key()));
        part.setBody(value.toUtf8());
        multi->append(part);
    }
    // The name sent is the part after the last '/'. A path ending in '/' gives an empty name,
    // which is replaced by a fixed default.
    QString name = filePath.split(QLatin1Char('/')).last();
    if (name.isEmpty())
        name = QStringLiteral("filename.jpg");
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(fieldName, name));
    filePart.setBodyDevice(file);
    // The file belongs to the multipart, the multipart to the reply, and the reply to this
    // upload's manager, so deleting the reply frees all three.
    file->setParent(multi);
    multi->append(filePart);

    // A separate manager keeps upload replies away from loadResult. Uploads therefore get no
    // truncation check, raw mode, worker decoding or redirect.
    auto manager = new QNetworkAccessManager(this);
    acceptAllowedTlsErrors(manager);
    QNetworkReply *reply = manager->post(req, multi);
    multi->setParent(reply);
    applyDeadline(reply);
    connect(reply, &QNetworkReply::uploadProgress, this, &NetRequestObjecet::fileUploadProgress);
    // The manager is deleted later, after its one reply. The QPointer covers a handler that
    // deleted us, and the manager with us, during uploadFinished.
    connect(manager, &QNetworkAccessManager::finished, this, [this, manager](QNetworkReply *r) {
        const QPointer<QNetworkAccessManager> alive(manager);
        uploadFinished(r);
        if (alive)
            alive->deleteLater();
    });
    return reply;
}

void NetRequestObjecet::uploadFinished(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        noteNetworkError(reply);
        if (m_showAlert)
            AlertWidget::error(QStringLiteral("上传文件错误！"));
        reportFailure(0, transferErrorText(reply));
    } else {
        m_rawBytes = reply->readAll();
        // The envelope is decoded on this thread whatever its size, in upload mode, so a 200 emits
        // fileUploadSuccess with the server's message.
        handleEnvelope(decodeEnvelope(m_rawBytes), EnvelopeMode::Upload);
    }
    const QPointer<QNetworkReply> guard(reply);
    emit loadFinish();
    if (guard)
        guard->deleteLater();
}

// Rejects names that could leave the target folder: blank names, absolute paths with either slash,
// drive prefixes and any ".." segment. Examples: "sub/a.txt" passes, while "..\a.txt", "/a.txt"
// and "C:a.txt" fail.
bool NetRequestObjecet::isSafeFileName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return false;
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/')))
        return false;
    // "C:..." is absolute (or drive-relative) on Windows.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(n).hasMatch())
        return false;
    const QStringList parts = n.split(QLatin1Char('/'));
    for (const QString &p : parts) {
        if (p == QLatin1String(".."))
            return false;
    }
    return true;
}

void NetRequestObjecet::downloadFile(const QString &folder, const QString &url, const QString &fileName)
{
    if (url.isEmpty()) {
        // Nothing to fetch is not a failure: the caller simply has no file.
        emit loadFinish();
        return;
    }
    QString u = removeBlank(url);
    if (!u.contains(QLatin1String("http://")) && !u.contains(QLatin1String("https://")))
        u = QStringLiteral("http://%1").arg(u);
    m_url = u;

    QString name = fileName;
    if (name.isEmpty()) {
        const QString lastSegment = u.split(QLatin1Char('?')).first().split(QLatin1Char('/')).last();
        name = QStringLiteral("%1-%2").arg(md5Hex(u), lastSegment);
    }
    if (!isSafeFileName(name)) {
        m_message = QStringLiteral("文件名称不合法，已拒绝下载：%1").arg(name);
        reportFailure(0, m_message);
        emit loadFinish();
        return;
    }
    // m_savePath holds one path, which downloadFileDeal reads when the reply finishes; it saves to
    // the path of the latest downloadFile call on this object.
    m_savePath = QStringLiteral("%1/%2").arg(folder, name);

    QNetworkRequest req(QUrl{u});
    // Files are served behind the same session as every other call.
    QString refused;
    if (!prepareHeaders(req, &refused)) {
        refuseLater(refused);
        return;
    }
    auto manager = new QNetworkAccessManager(this);
    acceptAllowedTlsErrors(manager);
    connect(manager, &QNetworkAccessManager::finished, this, &NetRequestObjecet::downloadFileDeal);
    // The manager is freed after its single download finishes.
    connect(manager, &QNetworkAccessManager::finished, manager, &QObject::deleteLater);
    QNetworkReply *reply = manager->get(req);
    applyDeadline(reply);
    connect(reply, &QNetworkReply::downloadProgress, this, &NetRequestObjecet::fileDownloadProgress);
}

void NetRequestObjecet::downloadFileDeal(QNetworkReply *reply)
{
    if (!reply)
        return;
    if (reply->error() == QNetworkReply::NoError) {
        QFile file(m_savePath);
        // Opening truncates any existing file. A failed open, write or flush counts as a save
        // failure.
        if (file.open(QIODevice::WriteOnly) && file.write(reply->readAll()) >= 0 && file.flush()) {
            file.close();
            emit downloadFileSuccess(m_savePath);
        } else {
            // Reporting success for a file that was never written would send
            // the caller off to open nothing.
            m_message = QStringLiteral("文件保存失败：%1").arg(m_savePath);
            reportFailure(0, m_message);
        }
    } else {
        noteNetworkError(reply);
        reportFailure(0, transferErrorText(reply));
    }
    const QPointer<QNetworkReply> guard(reply);
    emit loadFinish();
    if (guard)
        guard->deleteLater();
}

QVariantMap NetRequestObjecet::jsonToMap(const QString &json)
{
    // Invalid JSON and non-object documents give an empty map, not an error.
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    return doc.isObject() ? doc.object().toVariantMap() : QVariantMap();
}

QList<QVariantMap> NetRequestObjecet::jsonToMapList(const QString &json)
{
    QList<QVariantMap> list;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    // Non-array input gives an empty list, and array items that are not objects are skipped.
    if (!doc.isArray())
        return list;
    const QJsonArray array = doc.array();
    for (const QJsonValue &v : array) {
        if (v.isObject())
            list.append(v.toObject().toVariantMap());
    }
    return list;
}

QString NetRequestObjecet::mapToJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

QString NetRequestObjecet::listToJson(const QVariantList &list)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(list)).toJson(QJsonDocument::Compact));
}

QString NetRequestObjecet::mapListToJson(const QList<QVariantMap> &list)
{
    QJsonArray array;
    for (const QVariantMap &m : list)
        array.append(QJsonObject::fromVariantMap(m));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString NetRequestObjecet::md5Hex(const QString &text)
{
    // The text is converted to Latin-1 before hashing, so characters outside Latin-1 are not
    // hashed as themselves.
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

QString NetRequestObjecet::bytesToString(const QByteArray &bytes)
{
    // Empty input returns a null string rather than an empty one; stringToBytes does the same for
    // bytes.
    return bytes.isEmpty() ? QString() : QString::fromUtf8(bytes);
}

QByteArray NetRequestObjecet::stringToBytes(const QString &text)
{
    return text.isEmpty() ? QByteArray() : text.toUtf8();
}

QString NetRequestObjecet::removeBlank(const QString &text)
{
    // simplified() turns every whitespace run into one space and trims the ends; those spaces are
    // then removed, so " a b\tc " gives "abc".
    return text.simplified().remove(QLatin1Char(' '));
}

QString NetRequestObjecet::scrambleOrder(const QString &s)
{
    // Moves the tail forward. With 10 or more characters the last two move after the first three,
    // so "abcdefghij" becomes "abcijdefgh". With 5 to 9 the last three move after the first one,
    // so "abcdef" becomes "adefbc". Shorter strings are unchanged.
    const int n = s.size();
    if (n >= 10)
        return s.left(3) + s.right(2) + s.mid(3, n - 5);
    if (n >= 5)
        return s.left(1) + s.right(3) + s.mid(1, n - 4);
    return s;
}

QString NetRequestObjecet::unscrambleOrder(const QString &s)
{
    // The inverse of scrambleOrder: "abcijdefgh" gives back "abcdefghij", and "adefbc" gives
    // "abcdef". Neither function changes the length, so the same branch is taken both ways.
    const int n = s.size();
    if (n >= 10)
        return s.left(3) + s.right(n - 5) + s.mid(3, 2);
    if (n >= 5)
        return s.left(1) + s.right(n - 4) + s.mid(1, 3);
    return s;
}

QString NetRequestObjecet::scramble(const QString &text, const QString &password)
{
    if (text.isEmpty() || !unlocked(password))
        return QString();
    // Base64 of the UTF-8 text, each byte XORed with 8, then Base64 again so the result is
    // printable ASCII before reordering. Empty text or a refused password returns a null string.
    const QByteArray once = xor8(text.toUtf8().toBase64());
    return scrambleOrder(QString::fromLatin1(once.toBase64()));
}

QString NetRequestObjecet::unscramble(const QString &text, const QString &password)
{
    if (text.isEmpty() || !unlocked(password))
        return QString();
    // Undoes scramble in reverse order. Input that scramble did not produce yields garbled or
    // empty text, not an error.
    const QByteArray outer = QByteArray::fromBase64(unscrambleOrder(text).toLatin1());
    return QString::fromUtf8(QByteArray::fromBase64(xor8(outer)));
}
