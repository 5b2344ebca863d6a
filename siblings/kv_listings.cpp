// House book stand-in: the fishing-house forms. "保存" posts the decoy to the
// platform with the session of the host and, once the server took it, calls
// the page back; "完成" ends without saving. Either way the page hears back
// once.
#include "DataCenter.h"
#include "HostSettings.h"
#include "SiblingLibraryExports.h"
#include "SiblingWindow.h"

#include <QFormLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace {

// The path is appended to AppServerBase with no separator added, so the joining slash must come
// from the base.
QNetworkRequest sessionRequest(const QString &path)
{
    QNetworkRequest req(QUrl(HostSettings::AppServerBase + path));
    // Every entry of the shared header map is sent as a raw header, converted through its string
    // form.
    for (auto it = DataCenter::HttpHeadMap.cbegin(); it != DataCenter::HttpHeadMap.cend(); ++it) {
        const QByteArray value = it.value().toString().toUtf8();
        // A value that could start another header is not sent.
        if (!value.contains('\r') && !value.contains('\n'))
            req.setRawHeader(it.key().toUtf8(), value);
    }
    const QByteArray cookie = DataCenter::CookieVar.toString().toUtf8();
    // An empty cookie sends no Cookie header at all.
    if (!cookie.isEmpty() && !cookie.contains('\r') && !cookie.contains('\n'))
        req.setRawHeader("Cookie", cookie);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // After 30 s without data the reply ends with an error, which the save handler treats as a
    // failed save.
    req.setTransferTimeout(30000);
    return req;
}

// For example, {price,"12.5"} and {remark,"a b&c"} give price=12.5&remark=a%20b%26c. Both keys and
// values are percent-encoded, so '&' and '=' inside a value cannot split a field.
QByteArray formBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &f : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    return body;
}

// The decoy form inside the sibling window; houseId empty for a new decoy.
void addDecoyForm(QWidget *window, int kind, const QString &houseId, std::shared_ptr<std::function<void()>> finish)
{
    // This relies on the window's layout being the QVBoxLayout that showSiblingWindow builds, with
    // the label at 0 and the "完成" button at 1. Inserting at 1, 2 and 3 puts the form, the status
    // line and "保存" between them.
    auto *layout = qobject_cast<QVBoxLayout *>(window->layout());
    auto *form = new QFormLayout;
    auto *price = new QLineEdit(window);
    price->setObjectName(QStringLiteral("lineEdit_price"));
    // Kind 2 is a rental priced per month; any other kind is a sale priced in units of 10,000
    // yuan.
    price->setPlaceholderText(kind == 2 ? QStringLiteral("元/月") : QStringLiteral("万元"));
    auto *area = new QLineEdit(window);
    area->setObjectName(QStringLiteral("lineEdit_area"));
    area->setPlaceholderText(QStringLiteral("平方米"));
    auto *remark = new QLineEdit(window);
    remark->setObjectName(QStringLiteral("lineEdit_remark"));
    remark->setMaxLength(200);
    form->addRow(kind == 2 ? QStringLiteral("租金") : QStringLiteral("售价"), price);
    form->addRow(QStringLiteral("面积"), area);
    form->addRow(QStringLiteral("备注"), remark);
    layout->insertLayout(1, form);
    auto *status = new QLabel(window);
    status->setObjectName(QStringLiteral("label_status"));
    status->setStyleSheet(QStringLiteral("color:rgb(240,80,80);"));
    layout->insertWidget(2, status);
    auto *save = new QPushButton(QStringLiteral("保存"), window);
    save->setObjectName(QStringLiteral("pushButton_save"));
    layout->insertWidget(3, save, 0, Qt::AlignRight);
    // The manager is a child of the window and is destroyed with it.
    auto *nam = new QNetworkAccessManager(window);

    // The window is the connection context, and the widgets are captured as pointers. The slot
    // stops firing once the window is gone, so the pointers are never used after that.
    QObject::connect(save, &QPushButton::clicked, window, [=] {
        bool priceOk = false, areaOk = false;
        const double p = price->text().trimmed().toDouble(&priceOk);
        const double a = area->text().trimmed().toDouble(&areaOk);
        // Text that is not a number, and zero or negative values, are refused before any request;
        // "abc" or "0" only sets the message.
        if (!priceOk || !areaOk || p <= 0 || a <= 0) {
            status->setText(QStringLiteral("请填写正确的价格和面积"));
            return;
        }
        // Disabled until the reply arrives, so a second click cannot post the same decoy twice.
        save->setEnabled(false);
        status->setText(QString());
        // The trimmed text is sent as typed, not the parsed double, so "12.50" stays "12.50". The
        // remark is sent untrimmed.
        QList<QPair<QString, QString>> fields{{QStringLiteral("price"), price->text().trimmed()},
                                              {QStringLiteral("area"), area->text().trimmed()},
                                              {QStringLiteral("remark"), remark->text()}};
        // A new decoy sends its kind; an edit sends only the id. houseEdit's kind of 1 only
        // chooses the sale labels.
        if (houseId.isEmpty())
            fields.append({QStringLiteral("kind"), QString::number(kind)});
        else
            fields.append({QStringLiteral("id"), houseId});
        QNetworkReply *reply = nam->post(
            sessionRequest(houseId.isEmpty() ? QStringLiteral("app/FishHouseAdd") : QStringLiteral("app/FishHouseEdit")),
            formBody(fields));
        QObject::connect(reply, &QNetworkReply::finished, window, [=] {
            reply->deleteLater();
            // The body is parsed even on a network error, so a server message can still be shown.
            const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
            // Success needs both a clean transfer and a code of 200 in the JSON envelope. A
            // delivered reply with any other code counts as a failure.
            if (reply->error() == QNetworkReply::NoError && envelope.value(QStringLiteral("code")).toInt() == 200) {
                (*finish)();
                window->close();
                return;
            }
            save->setEnabled(true);
            const QString message = envelope.value(QStringLiteral("message")).toString();
            // The server's message is cut to 100 characters; an empty one falls back to a network
            // hint. "保存" is enabled again so the user can retry.
            status->setText(message.isEmpty() ? QStringLiteral("保存失败，请检查网络后重试") : message.left(100));
        });
    });
}

// Runs done once, whichever way the form ends.
std::shared_ptr<std::function<void()>> once(SiblingExports::DoneCallback done, void *context)
{
    // The flag is shared by every copy of the returned function. Whichever path calls first runs
    // done, and any later call returns at once.
    auto called = std::make_shared<bool>(false);
    return std::make_shared<std::function<void()>>([done, context, called] {
        if (*called)
            return;
        *called = true;
        if (done)
            done(context);
    });
}

} // namespace

extern "C" {

Q_DECL_EXPORT void addDiaoYuHouse(QWidget *page, int kind, SiblingExports::DoneCallback done, void *context)
{
    // One finish is handed to both the "完成" button and the save handler, so done runs at most
    // once.
    auto finish = once(done, context);
    QWidget *w = showSiblingWindow(page, QStringLiteral("房源本"),
                                   QStringLiteral("addDiaoYuHouse: 添加%1钓鱼房源")
                                       .arg(kind == 2 ? QStringLiteral("出租") : QStringLiteral("出售")),
                                   [finish] { (*finish)(); });
    // An empty house id makes the form post a new decoy to FishHouseAdd.
    addDecoyForm(w, kind, QString(), finish);
    // The window is resized after the form is added, because the 360×160 set by showSiblingWindow
    // is too small for the extra rows.
    w->resize(380, 260);
}

Q_DECL_EXPORT void houseEdit(QWidget *page, const QString &houseId, SiblingExports::DoneCallback done, void *context)
{
    auto finish = once(done, context);
    QWidget *w = showSiblingWindow(page, QStringLiteral("房源本"), QStringLiteral("houseEdit: 编辑房源 %1").arg(houseId),
                                   [finish] { (*finish)(); });
    // The id given here makes the form post to FishHouseEdit.
    addDecoyForm(w, 1, houseId, finish);
    w->resize(380, 260);
}
}

static_assert(std::is_same<decltype(&addDiaoYuHouse), SiblingExports::AddDiaoYuHouseFn>::value, "addDiaoYuHouse");
static_assert(std::is_same<decltype(&houseEdit), SiblingExports::HouseEditFn>::value, "houseEdit");
