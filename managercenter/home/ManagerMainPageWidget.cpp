/*
 * Builds the manager's home page: a header filled from the company record, an advertisement
 * banner, a line counting the managed cities, and a grid of shortcut buttons filtered by the
 * user's rights. The constructor and refreshList each issue three requests (company record,
 * banners, cities) through the latest helper, so only the reply to the newest request of each kind
 * is applied. The company reply also compares the user's name with the cached init record; when
 * they differ, it reloads that record and rebuilds the grid from it. Shortcut clicks either emit a
 * signal for the owner to handle or open a framed dialog through openFrame. Load failures appear
 * in a LoadErrorView over the top strip, whose reload calls refreshList.
 */
#include "ManagerMainPageWidget.h"
#include "ui_ManagerMainPageWidget.h"

#include "AcountSet_CompanyView.h"
#include "AcountSet_JobView.h"
#include "AlertWidget.h"
#include "Base_URL.h"
#include "CommonAddWidget.h"
#include "CommonSignalTool.h"
#include "DllFunctionObject.h"
#include "ImageShowLabel.h"
#include "LoadErrorView.h"
#include "ManagerCenterTopOperateView.h"
#include "MoreCityManagerListWidget.h"
#include "NetRequestObjecet.h"
#include "OmitLabel.h"
#include "PageRequest.h"
#include "PermissionManageWidget.h"
#include "ShowAdsWidget.h"
#include "UserMessage_DataSqlTable.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QSharedPointer>

// The grid is built from the cached user record before any request is sent; deal_mainData may
// rebuild it once a fresh record has been loaded.
ManagerMainPageWidget::ManagerMainPageWidget(QWidget *parent) : QWidget(parent), ui(new Ui::ManagerMainPageWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    ui->leftWidget->setAttribute(Qt::WA_StyledBackground);
    ui->label_headImage->setMode(0);
    ui->label_headImage->loadLocal(QStringLiteral(":/res/icon_img_header.png"));

    auto *strip = new ManagerCenterTopOperateView(ui->widget_top);
    ui->topLayout->addWidget(strip);
    connect(strip, &ManagerCenterTopOperateView::refreshData, this, &ManagerMainPageWidget::refreshList);
    // Only the "updata_head_img" key has an effect, in baseRevice, where it reloads the company
    // record to pick up the new head image.
    connect(CommonSignalTool::Instance(), &CommonSignalTool::reviceMsg, this,
            [this](const QString &key, const QVariant &v, QObject *) { baseRevice(key, v); });

    // The modify button runs the same branch as shortcut 8, which opens the company settings
    // dialog.
    connect(ui->modifyButton, &QPushButton::clicked, this, [this] { clickPushButtonItem(8); });
    connect(ui->pushButton_cityMgr, &QPushButton::clicked, this, &ManagerMainPageWidget::moreCityMgr);
    connect(ui->label_headImage, &ImageShowLabel::clickLabel, this,
            [this] { DllFunctionObject::systemPageShow(this, 1); });

    buildShortcutGrid();

    download_adsData();
    download_mainData();
    downloadCitys();
}

ManagerMainPageWidget::~ManagerMainPageWidget()
{
    delete ui;
}

ShowAdsWidget *ManagerMainPageWidget::adsWidget() const
{
    return ui->adsWidget;
}

int ManagerMainPageWidget::shortcutGridHeight() const
{
    return ui->widget_items->height();
}

QString ManagerMainPageWidget::comingSoonText()
{
    return QStringLiteral("即将开放，敬请期待！");
}

QString ManagerMainPageWidget::shortcutButtonStyle()
{
    return QStringLiteral("QPushButton{border:1px solid rgb(221,221,221);border-radius:4px;color: rgb(80, 80, 80);"
                          "font: 15px \"微软雅黑\";}"
                          "QPushButton:hover{background-color: rgb(220,220,220);}");
}

// The entries are parsed again on every call. Their ids are the values that visibleShortcutEntries
// filters on and that clickPushButtonItem switches on.
QList<QVariantMap> ManagerMainPageWidget::allShortcutEntries()
{
    static const char *entries = R"([
        {"id": 1,  "name": "   组织架构", "icon": "://res/storema.png"},
        {"id": 4,  "name": "   绑定电脑", "icon": "://res/icon_computerAuthorize.png"},
        {"id": 3,  "name": "   权限设置", "icon": "://res/icon_quanXianSet.png"},
        {"id": 8,  "name": "   公司设置", "icon": "://res/companyma.png"},
        {"id": 9,  "name": "   职位管理", "icon": "://res/jobma.png"},
        {"id": 10, "name": "   档案设置", "icon": "://res/dasj.png"},
        {"id": 11, "name": "   操作日志", "icon": "://res/icon_log.png"}
    ])";
    return NetRequestObjecet::jsonToMapList(QString::fromUtf8(entries));
}

// Managers get every entry. Other users get at most ids 1, 4 and 11, each gated by its own right
// number (1, 3 and 170) through haveRight. If haveRight is empty, a non-manager gets an empty
// list.
QList<QVariantMap> ManagerMainPageWidget::visibleShortcutEntries(bool manager,
                                                                 const std::function<bool(int)> &haveRight)
{
    const QList<QVariantMap> all = allShortcutEntries();
    if (manager)
        return all;
    QList<QVariantMap> out;
    for (const QVariantMap &e : all) {
        const int id = e.value(QStringLiteral("id")).toInt();
        int right = 0;
        switch (id) {
        case 1:
            right = 1;
            break;
        case 4:
            right = 3;
            break;
        case 11:
            right = 170;
            break;
        default:
            continue; // 3, 8, 9, 10: managers only
        }
        if (haveRight && haveRight(right))
            out << e;
    }
    return out;
}

int ManagerMainPageWidget::gridHeightFor(int count)
{
    // Ceiling division over three columns, with at least one row. For 7 entries: (7+2)/3 = 3 rows,
    // so 80*3-25 = 215. For 0 entries: 1 row, so 55.
    const int rows = qMax(1, (count + 2) / 3);
    return 80 * rows - 25;
}

void ManagerMainPageWidget::buildShortcutGrid()
{
    // The old buttons are deleted first, so a rebuild after the init record reloads replaces the
    // grid instead of adding a second set.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    UserMessage_DataSqlTable user(nullptr);
    const bool manager = user.isManager();
    ui->modifyButton->setVisible(manager);
    ui->pushButton_cityMgr->setVisible(manager);
    // The lambda holds user by reference; it is called only inside visibleShortcutEntries, while
    // user is still in scope.
    m_entries = visibleShortcutEntries(manager, [&user](int right) { return user.haveRight(right); });
    for (int i = 0; i < m_entries.size(); ++i) {
        const QVariantMap &e = m_entries.at(i);
        auto *button = new QPushButton(ui->widget_items);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(QIcon(e.value(QStringLiteral("icon")).toString()));
        button->setIconSize(QSize(40, 40));
        button->setText(e.value(QStringLiteral("name")).toString());
        button->setMinimumHeight(55);
        button->setMaximumWidth(180);
        button->setStyleSheet(shortcutButtonStyle());
        button->setProperty("itemId", e.value(QStringLiteral("id")).toInt());
        const int id = e.value(QStringLiteral("id")).toInt();
        connect(button, &QPushButton::clicked, this, [this, id] { clickPushButtonItem(id); });
        // Entry i goes to row i/3 and column i%3; gridHeightFor assumes the same three columns.
        ui->gridLayout_items->addWidget(button, i / 3, i % 3);
        m_buttons << button;
    }
    ui->widget_items->setFixedHeight(gridHeightFor(m_entries.size()));
}

void ManagerMainPageWidget::baseRevice(QString key, QVariant v)
{
    Q_UNUSED(v)
    if (key == QLatin1String("updata_head_img"))
        download_mainData();
}

void ManagerMainPageWidget::refreshList()
{
    download_adsData();
    download_mainData();
    downloadCitys();
}

// Each reply is taken only while it answers the latest request of its kind.
template <typename Handler> static NetRequestObjecet *latest(ManagerMainPageWidget *page, int *serial, Handler handler)
{
    // The counter rises with each request. A reply is handled only if the counter still equals
    // this request's value, so an older reply that arrives after a newer request has been sent is
    // dropped.
    const int mine = ++*serial;
    NetRequestObjecet *request = PageRequest::create(static_cast<QObject *>(page));
    QObject::connect(request, &NetRequestObjecet::loadSuccess, page,
                     [page, serial, mine, handler](const QJsonValue &v) {
                         if (*serial == mine)
                             (page->*handler)(v);
                     });
    return request;
}

void ManagerMainPageWidget::download_mainData()
{
    // This reads the value that latest is about to assign, so the fail handler can apply the same
    // staleness test as the success handler.
    const int serial = m_mainSerial + 1;
    NetRequestObjecet *request = latest(this, &m_mainSerial, &ManagerMainPageWidget::deal_mainData);
    connect(request, &NetRequestObjecet::loadFail, this, [this, serial](int code, const QString &message) {
        // The error covers the page only while no company record has ever been accepted; a failed
        // refresh leaves the earlier data in place.
        if (serial == m_mainSerial && m_companyData.isEmpty())
            showLoadError(LoadErrorView::messageFor(code, message));
    });
    request->requestBody(Base_URL::workcenter_companyInfo(), QByteArray(), NetRequestObjecet::Post);
}

void ManagerMainPageWidget::download_adsData()
{
    // Banner and city requests have no failure handler, so a failed request leaves their previous
    // content unchanged.
    latest(this, &m_adsSerial, &ManagerMainPageWidget::deal_adsData)
        ->requestBody(Base_URL::tongyong_managerbanner(), QByteArray(), NetRequestObjecet::Post);
}

void ManagerMainPageWidget::downloadCitys()
{
    latest(this, &m_citySerial, &ManagerMainPageWidget::dealCitysDataJson)
        ->request(Base_URL::mcitys_getcityposts(), QVariantMap(), NetRequestObjecet::Post, NetRequestObjecet::Form);
}

void ManagerMainPageWidget::showLoadError(const QString &message)
{
    // The placeholders ("公司名", "0/0") must not pass for the company's data.
    LoadErrorView *error = LoadErrorView::showOver(this, message, ui->widget_top);
    // Qt::UniqueConnection keeps reload from being tied to refreshList twice if showOver returns a
    // view that is already connected.
    connect(error, &LoadErrorView::reload, this, &ManagerMainPageWidget::refreshList, Qt::UniqueConnection);
}

QString ManagerMainPageWidget::loadErrorText() const
{
    LoadErrorView *error = LoadErrorView::find(const_cast<ManagerMainPageWidget *>(this));
    // A view that exists but is hidden counts as no error and gives an empty string.
    return error && !error->isHidden() ? error->message() : QString();
}

void ManagerMainPageWidget::deal_mainData(QJsonValue resultValue)
{
    const QJsonObject o = resultValue.toObject();
    // Without the user's name the record is not the one asked for.
    if (!resultValue.isObject() || !o.value(QStringLiteral("name")).isString() ||
        o.value(QStringLiteral("name")).toString().trimmed().isEmpty()) {
        // A bad reply is reported only before any good record; otherwise the labels keep the last
        // good record.
        if (m_companyData.isEmpty())
            showLoadError(LoadErrorView::badDataText());
        return;
    }
    // A non-empty m_initFailed means the init record failed to load on a first start. That error
    // must stay over the page even when the company record succeeds.
    if (m_initFailed.isEmpty())
        LoadErrorView::hideOver(this);
    m_companyData = o.toVariantMap();
    const QVariantMap &d = m_companyData;
    auto text = [&d](const char *key) {
        const QVariant v = d.value(QString::fromLatin1(key));
        // Map and list values give empty text rather than Qt's conversion of them, and every value
        // is cut to kLabelLength.
        return OmitLabel::cut(v.type() == QVariant::Map || v.type() == QVariant::List ? QString() : v.toString(),
                              kLabelLength);
    };

    // A renamed user means the cached init record is stale.
    auto *user = new UserMessage_DataSqlTable(nullptr);
    if (user->initValue(QStringLiteral("name")) != d.value(QStringLiteral("name")).toString()) {
        const bool firstStart = user->initValue(QStringLiteral("name")).isEmpty();
        // The flag is shared because both lambdas read or set it after this function has returned.
        // Type 5 matches the updataSqlData(5) call below.
        const auto loaded = QSharedPointer<bool>::create(false);
        connect(user, &BaseSqlObject::loadDataSuccess, this, [loaded](int type) {
            if (type == 5)
                *loaded = true;
        });
        // deleteLater only schedules the deletion, so the handler connected next still runs on the
        // same allLoadFinish.
        connect(user, &UserMessage_DataSqlTable::allLoadFinish, user, &QObject::deleteLater);
        // On a first start the cache had no record yet, so the grid was
        // built without the user's rights: build it again from the fresh one.
        connect(user, &UserMessage_DataSqlTable::allLoadFinish, this, [this, loaded, firstStart] {
            if (*loaded) {
                m_initFailed.clear();
                LoadErrorView::hideOver(this);
                buildShortcutGrid();
            } else if (firstStart) {
                // No rights known at all: an empty grid would look like a
                // user without any.
                m_initFailed = QStringLiteral("账号信息加载失败，请检查网络后重试");
                showLoadError(m_initFailed);
            }
        });
        user->updataSqlData(5);
    } else {
        // The names match, so nothing needs reloading and the object is freed at once.
        delete user;
    }

    ui->nameLabel->setText(text("name"));
    ui->label_job->setText(QStringLiteral(" %1 ").arg(text("jobs")));
    ui->pcCountLabel->setText(text("accountpccount"));
    ui->dateLabel->setText(text("time"));
    ui->companynName->setText(text("companyname"));
    ui->simpleCompanyLabel->setText(QStringLiteral("简称：%1").arg(text("sname")));
    const QString service = text("service");
    const QString phone = text("servicephone");
    // An empty service name or phone number shows 暂无 instead of a blank after the colon.
    ui->kefuNameLabel->setText(
        QStringLiteral("专属客服：%1").arg(service.isEmpty() ? QStringLiteral("暂无") : service));
    ui->kefuPhoneLabel->setText(QStringLiteral("联系方式：%1").arg(phone.isEmpty() ? QStringLiteral("暂无") : phone));
    const QString photo = text("photo");
    // An empty photo address keeps the image already shown, which at first is the bundled default
    // header.
    if (!photo.isEmpty())
        ui->label_headImage->loadUrl(photo);
}

void ManagerMainPageWidget::deal_adsData(QJsonValue resultValue)
{
    // The list is cleared before parsing, so a reply that is not an array empties the banner.
    m_adsList.clear();
    if (resultValue.isArray()) {
        const QJsonArray ads = resultValue.toArray();
        // A banner is a handful of pictures: the rest of a long list is
        // never built (each page is a picture label of its own).
        for (int i = 0; i < ads.size() && m_adsList.size() < kMaxAds; ++i) {
            const QJsonObject ad = ads.at(i).toObject();
            if (ImageShowLabel::isWebLocation(ad.value(QStringLiteral("url")).toString()))
                m_adsList << ad.toVariantMap();
        }
    }
    showAdView();
}

void ManagerMainPageWidget::showAdView()
{
    QList<QWidget *> labels;
    for (const QVariantMap &ad : qAsConst(m_adsList)) {
        auto *label = new ImageShowLabel;
        label->setCompressionThreshold(307200);
        label->setMode(0);
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(OmitLabel::cut(ad.value(QStringLiteral("title")).toString(), kLabelLength));
        label->loadUrl(ad.value(QStringLiteral("url")).toString());
        labels << label;
    }
    // setItems receives the new labels for the current m_adsList, so a reply with no usable
    // entries passes an empty list.
    ui->adsWidget->setItems(labels);
    ui->adsWidget->startRotation(3500);
}

void ManagerMainPageWidget::dealCitysDataJson(QJsonValue value)
{
    // A reply that is not an array leaves the city line as it was.
    if (!value.isArray())
        return;
    // Cities without a name are not cities the user could recognise.
    QStringList names;
    // count includes every named city, while names stops at kMaxCityNames. With a cap of 3 and
    // five named cities A to E, the line would read 5个（A、B、C等）.
    int count = 0;
    for (const QJsonValue &v : value.toArray()) {
        const QString name = v.toObject().value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty())
            continue;
        ++count;
        if (names.size() < kMaxCityNames)
            names << OmitLabel::cut(name, 30);
    }
    QString list = names.join(QStringLiteral("、"));
    if (count > names.size())
        list += QStringLiteral("等");
    // With no named cities the line is just 0个, without the parenthesised list.
    ui->label_citys->setText(count ? QStringLiteral("%1个（%2）").arg(count).arg(list) : QStringLiteral("0个"));
}

// The frame is parented to this page and takes content into slot 0. It is returned so callers can
// close it from the content's signals.
CommonAddWidget *ManagerMainPageWidget::openFrame(const QString &title, int w, int h, QWidget *content)
{
    auto *frame = new CommonAddWidget(this, QStringLiteral("main"), true);
    frame->resizeContent(w, h);
    frame->setTitleAndShade(title, nullptr, QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, content);
    frame->show();
    return frame;
}

void ManagerMainPageWidget::clickPushButtonItem(int itemId)
{
    clickPushButtonItem(itemId, 0);
}

// index is used only by case 3, where it is passed to PermissionManageWidget. Ids 1, 4, 10 and 11
// only emit signals for the owner of this page.
void ManagerMainPageWidget::clickPushButtonItem(int itemId, int index)
{
    switch (itemId) {
    case 1:
        emit clickPersonManager();
        break;
    case 4:
        emit clickComputerAuth();
        break;
    case 10:
        emit clickFieldManager();
        break;
    case 11:
        emit loadLog();
        break;
    case 3: {
        auto *editor = new PermissionManageWidget(this, index);
        CommonAddWidget *frame = openFrame(QStringLiteral("权限设置"), 912, 692, editor);
        connect(editor, &PermissionManageWidget::closeThisWidget, frame, &CommonAddWidget::closeWidget);
        // Permission settings and job management can open each other. Each closes its own frame
        // first, so only one of the two dialogs is open at a time.
        connect(editor, &PermissionManageWidget::jobManager, this, [this, frame] {
            frame->closeWidget();
            clickPushButtonItem(9);
        });
        break;
    }
    case 8:
        openFrame(QStringLiteral("公司设置"), 712, 692, new AcountSet_CompanyView(nullptr));
        break;
    case 9: {
        auto *jobs = new AcountSet_JobView(nullptr);
        CommonAddWidget *frame = openFrame(QStringLiteral("职位管理"), 912, 692, jobs);
        connect(jobs, &AcountSet_JobView::jobAuthSet, this, [this, frame](int jobIndex) {
            frame->closeWidget();
            // The chosen job index is passed on as index, so the permission dialog receives the
            // job chosen in job management.
            clickPushButtonItem(3, jobIndex);
        });
        break;
    }
    default:
        break;
    }
}

void ManagerMainPageWidget::moreCityMgr()
{
    auto *cities = new MoreCityManagerListWidget(nullptr);
    openFrame(QStringLiteral("多城市管理"), 700, 550, cities);
    // The city line follows every add and delete while the dialog is open.
    connect(cities, &MoreCityManagerListWidget::cityChange, this, &ManagerMainPageWidget::downloadCitys);
}
