/*
 * A web view for the module's pages. It seeds the session's web cookies into the page, exposes the
 * Bridge object to JavaScript only on pages from the application server, and turns unsupported
 * content into a folder prompt followed by a NetRequestObjecet download. Pages asking for a new
 * window get a separate, parentless MyWeb. TLS errors are ignored only for hosts that
 * HostSettings::allowTlsErrorsFor accepts.
 */
#include "MyWeb.h"

#include "Base_URL.h"
#include "Bridge.h"
#include "DataCenter.h"
#include "HostSettings.h"
#include "NetRequestObjecet.h"

#include <QApplication>
#include <QFileDialog>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

namespace {

// A jar that starts with the session's web cookies.
class SessionCookieJar : public QNetworkCookieJar
{
public:
    explicit SessionCookieJar(QObject *parent) : QNetworkCookieJar(parent) { setAllCookies(DataCenter::CookieWeb); }
};

int defaultPort(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

MyWeb::MyWeb(QWidget *parent) : QWebView(parent)
{
    m_bridge = new Bridge(this);
    settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    QNetworkAccessManager *manager = page()->networkAccessManager();
    manager->setCookieJar(new SessionCookieJar(manager));
    // Without this QtWebKit drops downloads instead of reporting them.
    page()->setForwardUnsupportedContent(true);
    connect(page(), &QWebPage::unsupportedContent, this, &MyWeb::unsupportedContent);
    connect(manager, &QNetworkAccessManager::sslErrors, this, &MyWeb::handleSslErrors);
    connect(this, &QWebView::loadFinished, this, &MyWeb::load_finish);
}

MyWeb::~MyWeb()
{
    // The view's own destructor aborts a running load and reports it; by then
    // this part of the object is gone, so nothing may reach our slots.
    disconnect(this, nullptr, this, nullptr);
    if (page()) {
        disconnect(page(), nullptr, this, nullptr);
        disconnect(page()->networkAccessManager(), nullptr, this, nullptr);
    }
}

bool MyWeb::isAppServerOrigin(const QUrl &url)
{
    const QUrl base(Base_URL::AppServerBase());
    // While AppServerBase is empty or has no host, no page counts as the application server, so
    // the bridge stays out.
    if (!base.isValid() || base.host().isEmpty() || !url.isValid())
        return false;
    return url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && defaultPort(url) == defaultPort(base);
}

QString MyWeb::downloadNameOf(const QUrl &url, bool *refused)
{
    if (refused)
        *refused = false;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("downloadName")))
        return QString();
    const QString name = query.queryItemValue(QStringLiteral("downloadName"), QUrl::FullyDecoded);
    // A name with "/", "\" or ":" could point outside the chosen folder, so it is refused. A
    // refused name is reported through refused, unlike an absent one, which gives an empty string
    // with refused left false.
    const bool pathPart =
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'));
    if (pathPart || !NetRequestObjecet::isSafeFileName(name)) {
        if (refused)
            *refused = true;
        return QString();
    }
    return name;
}

void MyWeb::runJsFunction(QString js)
{
    // Runs the script in the main frame only; the result is discarded.
    page()->mainFrame()->evaluateJavaScript(js);
}

void MyWeb::load_url(QString url)
{
    load(QUrl(url));
}

void MyWeb::load_finish()
{
    // Runs after every finished load, so each new page that passes the origin check gets the
    // bridge again.
    installBridge();
}

void MyWeb::installBridge()
{
    QWebFrame *frame = page()->mainFrame();
    // The bridge reaches the host; a page from elsewhere (a link followed,
    // a redirect) must not call it.
    if (!isAppServerOrigin(frame->url()))
        return;
    frame->addToJavaScriptWindowObject(QStringLiteral("bridge"), m_bridge);
}

void MyWeb::handleSslErrors(QNetworkReply *reply, QList<QSslError> errors)
{
    // The same allow-list as every request of the module: only named
    // development hosts may present a certificate that does not verify.
    if (reply && HostSettings::allowTlsErrorsFor(reply->url().host()))
        reply->ignoreSslErrors(errors);
}

QString MyWeb::chooseFolder()
{
    return QFileDialog::getExistingDirectory(this, QStringLiteral("另存为"),
                                             QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

void MyWeb::unsupportedContent(QNetworkReply *reply)
{
    if (!reply)
        return;
    QUrl url = reply->url();
    // The reply is aborted before the dialog opens; the file is then fetched again by
    // NetRequestObjecet. Cancelling the dialog ends it there.
    reply->abort();
    const QString folder = chooseFolder();
    if (folder.isEmpty())
        return;
    bool refused = false;
    const QString name = downloadNameOf(url, &refused);
    if (refused)
        return;
    QUrlQuery query(url);
    // downloadName is only read locally as the file name, so it is removed from the URL that is
    // requested.
    query.removeAllQueryItems(QStringLiteral("downloadName"));
    url.setQuery(query);
    auto *request = new NetRequestObjecet(this);
    // The request deletes itself once it reports loadFinish; nothing else owns it.
    connect(request, &NetRequestObjecet::loadFinish, request, &QObject::deleteLater);
    request->downloadFile(folder, url.toString(), name);
}

QWebView *MyWeb::createWindow(QWebPage::WebWindowType type)
{
    Q_UNUSED(type)
    auto *view = new MyWeb(nullptr);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowFlags(view->windowFlags() | Qt::WindowStaysOnTopHint);
    view->setWindowTitle(QApplication::applicationDisplayName());
    view->setWindowIcon(QApplication::windowIcon());
    view->resize(900, 675);
    view->show();
    return view;
}
