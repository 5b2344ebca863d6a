/*
 * Shows one house from a map of its fields in a read-only form window, and reports the view to the
 * application server as the window opens. listen() hooks the host message bus, so each
 * "HouseDetail" message with a positive id opens a new window owned by the main window. The
 * constructor lays out the rows and calls recordView(). The reply to that request changes only the
 * status line, and only when the server does not confirm.
 */
#include "HouseDetailWindow.h"

#include "CommonSignalTool.h"
#include "DataCenter.h"
#include "HostSettings.h"

#include <QFormLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

HouseDetailWindow::HouseDetailWindow(const QVariantMap &house, QWidget *parent)
    : QWidget(parent, Qt::Window), m_network(new QNetworkAccessManager(this))
{
    // Each window deletes itself on close, so the listener can create them without keeping track
    // of them.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HouseDetailWindow"));
    setWindowTitle(QStringLiteral("房源详情"));
    setStyleSheet(QStringLiteral("QWidget{font:13px \"微软雅黑\";color:rgb(60,60,60);background:white;}"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Values are cut to 200 characters so an oversized field cannot stretch the form; a missing
    // key gives empty text.
    auto text = [&house](const char *key) { return house.value(QString::fromLatin1(key)).toString().left(200); };
    // types 1 selects the rent caption and monthly unit; any other value, including a missing one,
    // shows a sale price.
    const bool rent = house.value(QStringLiteral("types")).toInt() == 1;
    const struct { const char *caption; QString value; } rows[] = {
        {"小区", text("name")},
        {"户型", QStringLiteral("%1室%2厅").arg(text("room"), text("hall"))},
        {"面积", text("builtuparea") + QStringLiteral("㎡")},
        {rent ? "租金" : "售价", text("price") + (rent ? QStringLiteral("元/月") : QStringLiteral("万元"))},
        {"楼层", QStringLiteral("%1/%2").arg(text("floors"), text("allfloors"))},
        {"装修", text("renovation")},
        {"朝向", text("toward")},
        {"区域", text("district")},
    };
    for (const auto &r : rows) {
        auto *value = new QLabel(r.value, this);
        // Plain text keeps values from the house map from being interpreted as rich text.
        value->setTextFormat(Qt::PlainText);
        form->addRow(QString::fromUtf8(r.caption), value);
    }
    layout->addLayout(form);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("label_status"));
    m_status->setStyleSheet(QStringLiteral("color:rgb(150,150,150);"));
    layout->addWidget(m_status);
    resize(360, 320);
    recordView(house.value(QStringLiteral("id")).toLongLong());
}

void HouseDetailWindow::recordView(qint64 id)
{
    QUrl url(HostSettings::AppServerBase + QStringLiteral("hbook/houseview"));
    url.setQuery(QStringLiteral("id=%1").arg(id));
    QNetworkRequest req(url);
    for (auto it = DataCenter::HttpHeadMap.cbegin(); it != DataCenter::HttpHeadMap.cend(); ++it) {
        const QByteArray value = it.value().toString().toUtf8();
        // Header values holding CR or LF are skipped, and the cookie below likewise, so no value
        // can add header lines to the request.
        if (!value.contains('\r') && !value.contains('\n'))
            req.setRawHeader(it.key().toUtf8(), value);
    }
    const QByteArray cookie = DataCenter::CookieVar.toString().toUtf8();
    if (!cookie.isEmpty() && !cookie.contains('\r') && !cookie.contains('\n'))
        req.setRawHeader("Cookie", cookie);
    req.setTransferTimeout(30000);
    QNetworkReply *reply = m_network->get(req);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // readAll still works after deleteLater, because deletion waits for control to return to
        // the event loop.
        const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
        // A network error or an envelope code other than 200 only shows the notice; the form keeps
        // its values.
        if (reply->error() != QNetworkReply::NoError || envelope.value(QStringLiteral("code")).toInt() != 200)
            m_status->setText(QStringLiteral("房源信息可能已变更，请同步房源后再查看"));
    });
}

void HouseDetailWindow::listen(QWidget *mainWindow)
{
    QPointer<QWidget> owner(mainWindow);
    QObject::connect(CommonSignalTool::Instance(), &CommonSignalTool::reviceMsg, mainWindow,
                     [owner](const QString &key, const QVariant &v, QObject *) {
                         if (key != QLatin1String("HouseDetail") || !owner)
                             return;
                         const QVariantMap house = v.toMap();
                         // A message without a positive id opens nothing, so no view is recorded
                         // for id 0.
                         if (house.value(QStringLiteral("id")).toLongLong() <= 0)
                             return;
                         // Parented to the main window as a separate top-level window
                         // (Qt::Window), so it goes away with the main window.
                         auto *w = new HouseDetailWindow(house, owner);
                         w->show();
                     });
}
