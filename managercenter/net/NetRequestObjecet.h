#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QEvent;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QSslError;

// One HTTP exchange with the platform's servers, plus the module's JSON and
// text utilities.
//
// A page creates one object per call with itself as parent and connects
// loadSuccess (and loadFail / loadFinish where needed). The object unpacks
// the {"code","message","data"} envelope, raises the shared alerts for
// refused requests (405) and tells the host about a lost login (400) unless
// disableAlert() was called, and broadcasts "request_fail" on the host bus
// for every failure: envelope codes, network errors (refused, reset, HTTP
// errors, time-outs), failed uploads and downloads, refused requests. It
// stays alive until its parent goes.
//
// Every transfer ends: one that makes no progress for
// HostSettings::RequestTimeoutMs, or that is still running after
// HostSettings::RequestDeadlineMs, ends as a network error, i.e.
// loadFail(0, ...) followed by loadFinish(). TLS certificates are verified;
// errors are accepted only for hosts HostSettings::allowTlsErrorsFor() names.
//
// Session headers whose name or value holds a line break are never sent:
// the request fails with loadFail(0, <reason>) and loadFinish() instead.
class NetRequestObjecet : public QObject
{
    Q_OBJECT
public:
    enum HttpMethod { Post = 0, Get = 1, Delete = 2, Put = 3 };
    // Anything other than Form and Json sends no content type.
    enum ContentKind { Form = 0, Json = 1, NoContentType = 2 };

    explicit NetRequestObjecet(QObject *parent = nullptr);
    ~NetRequestObjecet() override;

    // Builds and sends one request. Form bodies and query strings are not
    // percent-encoded, except that "%", "&", "=", "+" and "#" inside keys and
    // values are escaped so a value can never add or change a parameter.
    // With contentKind Json the params may be a map, a list or ready JSON text.
    //
    // newApi: some pages pass true for the platform's newer endpoints
    // (omp/, lmai/, Mcitys/...). It is recorded (isNewApi()) and changes
    // nothing on the wire: session headers and cookie go with every call.
    QNetworkReply *request(const QString &url, const QVariant &params = QVariant(), int method = Post,
                           int contentKind = Form, bool newApi = false);
    // Form content type with a ready body; method Get sends a GET (body
    // dropped), any other method POSTs the body.
    QNetworkReply *requestBody(const QString &url, const QByteArray &body = QByteArray(), int method = Post);
    QNetworkReply *postForm(const QString &url, const QVariantMap &params);
    // Multipart POST of one file under fieldName plus the form fields.
    // The reply is reported through fileUploadSuccess(address) / loadFail.
    // Returns nullptr (after loadFail(0, "文件打开失败！") and loadFinish())
    // when the file cannot be read.
    QNetworkReply *uploadFile(const QString &url, const QString &filePath, const QString &fieldName,
                              const QVariantMap &fields = QVariantMap());
    // GET of a file into folder, with the session headers and cookie of
    // every request. An empty fileName becomes
    // "<md5 of url>-<last path segment>". A name that would leave folder
    // ("..", absolute paths, drive letters) is refused: loadFail(0, ...) and
    // loadFinish(), nothing written. A network error, a time-out or a file
    // that cannot be written also ends in loadFail(0, ...) before
    // loadFinish(), never in downloadFileSuccess.
    void downloadFile(const QString &folder, const QString &url, const QString &fileName = QString());
    // No alert and no lost-login notice for this object's replies.
    void disableAlert();
    // Raw mode hands the reply body over unparsed (loadSuccessFromExternalAPI).
    void setRawMode(bool raw);

    QNetworkAccessManager *manager() const;
    QString url() const { return m_url; }
    QByteArray body() const { return m_body; }
    QString rawReply() const { return QString::fromUtf8(m_rawBytes); }
    int method() const { return m_method; }
    int contentKind() const { return m_contentKind; }
    bool isRawMode() const { return m_rawMode; }
    QString message() const { return m_message; }
    bool isShowAlert() const { return m_showAlert; }
    QString savePath() const { return m_savePath; }
    bool isNewApi() const { return m_newApi; }
    // True between the failure report of a redirect page and the reply of
    // the re-sent request. A deleteLater() in that window waits for it.
    bool isFollowingRedirect() const;
    // True while a large reply is being parsed off the GUI thread; its
    // loadSuccess/loadFail and loadFinish follow.
    bool isDecoding() const { return m_decoding > 0; }

    // --- utilities ---
    // JSON object text -> map (empty when not an object).
    static QVariantMap jsonToMap(const QString &json);
    // JSON array text -> one map per object element (others skipped).
    static QList<QVariantMap> jsonToMapList(const QString &json);
    static QString mapToJson(const QVariantMap &map);
    static QString listToJson(const QVariantList &list);
    static QString mapListToJson(const QList<QVariantMap> &list);
    // Lower-case hex MD5 of the text's Latin-1 bytes.
    static QString md5Hex(const QString &text);
    static QString bytesToString(const QByteArray &bytes);
    static QByteArray stringToBytes(const QString &text);
    // All white space removed.
    static QString removeBlank(const QString &text);
    // Text scrambler of the local cache. Runs only when password or
    // DataCenter::KVFUCNTIONPASSWORD equals HostSettings::ScramblerUnlockValue;
    // otherwise (and for an empty text) returns "".
    static QString scramble(const QString &text, const QString &password = QString());
    static QString unscramble(const QString &text, const QString &password = QString());

    // Form encoding of a map as "k=v&k=v" (see request()); exposed for pages
    // that build ready bodies for requestBody().
    static QString formPairs(const QVariantMap &params);
    // Escapes only the characters that would split or change a pair.
    static QString escapeFormText(const QString &text);
    // A file name from a server stays inside its folder: no "..", no
    // absolute path, no drive letter, no empty name.
    static bool isSafeFileName(const QString &name);
    // The scrambler's character rearrangement and its inverse (texts of
    // fewer than 5 characters stay as they are).
    static QString scrambleOrder(const QString &s);
    static QString unscrambleOrder(const QString &s);

    // The transport rules every transfer of the module follows: the host's
    // time-out on the request, and TLS errors accepted only for the hosts
    // HostSettings::allowTlsErrorsFor() names.
    static void applyTransportPolicy(QNetworkRequest &req);
    static void acceptAllowedTlsErrors(QNetworkAccessManager *manager);
    // Aborts reply (a network error) once HostSettings::RequestDeadlineMs
    // has passed, however slowly it is still receiving.
    static void applyDeadline(QNetworkReply *reply);
    // Why the session headers cannot be sent as they are (a line break in a
    // name or value), or an empty text when they can.
    static QString unsafeHeaderReason();
    // The text of a transfer error, naming time-outs as such.
    static QString transferErrorText(QNetworkReply *reply);

signals:
    void loadFinish();
    void loadSuccess(QJsonValue result);
    void loadSuccessFromExternalAPI(QByteArray result);
    void loadFail(int code, QString msg);
    void fileUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void fileUploadSuccess(QString address);
    void fileDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void downloadFileSuccess(QString filename);

public slots:
    void loadResult(QNetworkReply *reply);
    void downloadFileDeal(QNetworkReply *reply);

protected:
    bool event(QEvent *e) override;

private:
    enum class EnvelopeMode { Request, Upload };
    // The parts of a {"code","message","data"} reply the object acts on.
    struct Envelope
    {
        int code = 0;
        QString message;
        QJsonValue data;
        bool moved = false; // an "Object moved" page
        QString movedTo;
    };
    // Pure: safe on any thread.
    static Envelope decodeEnvelope(const QByteArray &bytes);
    // Sets the session headers, cookie and transport policy; false (with
    // the reason in *why) when the session headers must not go out.
    bool prepareHeaders(QNetworkRequest &req, QString *why) const;
    // loadFail(code, msg) and the "request_fail" broadcast.
    void reportFailure(int code, const QString &msg);
    // A request that is never sent: fails from the event loop, as a reply
    // would, so callers may connect after calling.
    void refuseLater(const QString &reason);
    QNetworkReply *send(const QNetworkRequest &req, int method, const QByteArray &body);
    void handleEnvelope(const Envelope &env, EnvelopeMode mode);
    // True when the body is shorter than the length the reply announced.
    static bool isCutShort(QNetworkReply *reply, const QByteArray &bytes);
    // Parses the reply on a pool thread, then reports it as loadResult does.
    void decodeOnWorker(QNetworkReply *reply);
    // loadFinish(), then the reply's and (after a redirect) our own deletion.
    void endReply(QNetworkReply *reply);
    void uploadFinished(QNetworkReply *reply);
    // Records a transfer error as message and raw reply.
    void noteNetworkError(QNetworkReply *reply);
    bool checkUrl(const QString &url) const;

    QPointer<QNetworkAccessManager> m_manager;
    QString m_url;
    QByteArray m_body;
    // The last reply's bytes (or the failure text); rawReply() decodes them
    // only when asked.
    QByteArray m_rawBytes;
    int m_decoding = 0;
    int m_method = Post;
    int m_contentKind = Form;
    bool m_rawMode = false;
    QString m_message;
    bool m_showAlert = true;
    QString m_savePath;
    bool m_newApi = false;
    // A redirect page is followed once per call; a server answering the
    // re-sent request with another one cannot loop us.
    int m_redirectsLeft = 1;
    bool m_resending = false;
    // The re-sent request of a redirect page, and whether a deleteLater()
    // arrived while it was running.
    QPointer<QNetworkReply> m_redirectReply;
    bool m_deleteAfterRedirect = false;
};
