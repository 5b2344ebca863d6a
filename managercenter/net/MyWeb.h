#pragma once

#include <QList>
#include <QSslError>
#include <QString>
#include <QUrl>
#include <QWebView>

class Bridge;
class QNetworkReply;

// The embedded web view: shares the logged-in user's cookies, exposes the
// host's bridge as "bridge" to pages of the application server and saves
// the files a page offers for download.
class MyWeb : public QWebView
{
    Q_OBJECT
public:
    explicit MyWeb(QWidget *parent = nullptr);
    ~MyWeb() override;

    Bridge *bridge() const { return m_bridge; }
    // Whether url comes from the application server's own origin (scheme,
    // host and port of its base); only such pages get the bridge.
    static bool isAppServerOrigin(const QUrl &url);
    // The file name a download link asks for: its "downloadName" query
    // item; empty when there is none. *refused is set when the name has a
    // path part or is otherwise unsafe.
    static QString downloadNameOf(const QUrl &url, bool *refused);

public slots:
    void runJsFunction(QString js);
    void load_url(QString url);
    void load_finish();
    void handleSslErrors(QNetworkReply *reply, QList<QSslError> errors);
    void unsupportedContent(QNetworkReply *reply);

protected:
    QWebView *createWindow(QWebPage::WebWindowType type) override;
    // The folder chooser of a download; tests replace it.
    virtual QString chooseFolder();

private:
    void installBridge();

    Bridge *m_bridge = nullptr;
};
