/*
 * Edits one job's permissions, one application at a time. Jobs from the local table become buttons
 * in a left column. Selecting a job fetches its set into authList: one entry per application, each
 * with an id, a title and a content list of items. That set becomes a column of application
 * buttons. Applications 1 and 8 use pages built in-process, and ids 2 to LastAppId use a page from
 * a module library that reports changes through a per-application callback. All changes are merged
 * into authList by item id, and saving posts the whole of authList, but only when it was loaded
 * for the job selected now.
 */
#include "PermissionManageWidget.h"
#include "ui_PermissionManageWidget.h"

#include "AlertWidget.h"
#include "BaseMessage_SqlTable.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"
#include "PermissionBaseWidget.h"
#include "PermissionMapWidget.h"
#include "PermissionText.h"
#include "SiblingLibrary.h"
#include "SiblingLibraryExports.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTextDocument>

#include <array>
#include <utility>

namespace {

// The cut length for job and application names on buttons and in the save tip.
const int kShownNameMax = 20;

// Editors alive now: a module's page may call back with a context of an
// editor that is gone; such calls are dropped.
QSet<PermissionManageWidget *> &liveEditors()
{
    // The constructor inserts each editor and the destructor removes it, so a context pointer is
    // acted on only while its editor exists.
    static QSet<PermissionManageWidget *> editors;
    return editors;
}

// Each application its own callback, as its module expects.
template <int AppId> void changedItems(QString json, void *context)
{
    // The context is checked against the live set before any member is touched. The template
    // argument supplies the application id, which the module does not pass.
    auto *editor = static_cast<PermissionManageWidget *>(context);
    if (!editor || !liveEditors().contains(editor))
        return;
    editor->dealBackValue(AppId, NetRequestObjecet::jsonToMapList(json));
}

template <int... Ids>
constexpr std::array<PermissionManageWidget::ChangeCallback, sizeof...(Ids)>
callbacks(std::integer_sequence<int, Ids...>)
{
    // One callback per id from 0 to LastAppId, so kCallbacks[id] is changedItems<id>.
    return {{&changedItems<Ids>...}};
}

const auto kCallbacks = callbacks(std::make_integer_sequence<int, PermissionManageWidget::LastAppId + 1>());

QString buttonText(const QString &serverText)
{
    // Cut to kShownNameMax, with '&' doubled so the button shows it literally.
    QString s = serverText.left(kShownNameMax);
    return s.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

bool itemId(const QVariant &v, qint64 *id)
{
    // Reads an entry's "id" through the checked reader. It gives false when the id is not a usable
    // whole number.
    return checked::toInt64(v.toMap().value(QStringLiteral("id")), id);
}

} // namespace

PermissionManageWidget::PermissionManageWidget(QWidget *parent, int index)
    : QWidget(parent), ui(new Ui::PermissionManageWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // The editor is registered as live before any module can be given its pointer. loadJobList
    // selects a job and starts its download at once.
    liveEditors().insert(this);
    jobIndex = index;
    connect(ui->pushButton_save, &QPushButton::clicked, this, &PermissionManageWidget::submitModify);
    connect(ui->pushButton_cancel, &QPushButton::clicked, this, &PermissionManageWidget::closeThisWidget);
    connect(ui->pushButton_jobManager, &QPushButton::clicked, this, &PermissionManageWidget::jobManager);
    loadJobList(index);
}

PermissionManageWidget::~PermissionManageWidget()
{
    liveEditors().remove(this);
    delete ui;
}

QPushButton *PermissionManageWidget::saveButton() const
{
    return ui->pushButton_save;
}

QStackedWidget *PermissionManageWidget::pageArea() const
{
    return ui->stackedWidget;
}

QWidget *PermissionManageWidget::page(int appId) const
{
    // m_pages is indexed directly by application id. Ids outside FirstAppId to LastAppId give
    // null.
    return appId >= FirstAppId && appId <= LastAppId ? m_pages[appId] : nullptr;
}

QString PermissionManageWidget::moduleFileOf(int appId)
{
    // Ids 6 and 7 share one file and differ only in entry point. Ids 1 and 8, and any id not
    // listed, give an empty name, and entryPointOf then gives an empty entry.
    switch (appId) {
    case 2:
        return QStringLiteral("kv_listings.dll");
    case 3:
        return QStringLiteral("kv_clients.dll");
    case 4:
        return QStringLiteral("kv_estates.dll");
    case 5:
        return QStringLiteral("kv_contracts.dll");
    case 6:
    case 7:
        return QStringLiteral("kv_sharedstock.dll");
    case 9:
        return QStringLiteral("kv_esign.dll");
    case 10:
        return QStringLiteral("kv_portal.dll");
    case 11:
        return QStringLiteral("kv_newbuild.dll");
    case 12:
        return QStringLiteral("kv_minisite.dll");
    case 13:
        return QStringLiteral("kv_finance.dll");
    case 14:
        return QStringLiteral("kv_calls.dll");
    case 15:
        return QStringLiteral("kv_payments.dll");
    case 16:
        return QStringLiteral("kv_ledger.dll");
    case 17:
        return QStringLiteral("kv_attendance.dll");
    case 18:
        return QStringLiteral("kv_promote.dll");
    default:
        return QString();
    }
}

QByteArray PermissionManageWidget::entryPointOf(int appId)
{
    if (appId == 6)
        return QByteArrayLiteral("initAutuView_cloud");
    if (appId == 7)
        return QByteArrayLiteral("initAutuView_city");
    return moduleFileOf(appId).isEmpty() ? QByteArray() : QByteArrayLiteral("initAutuView");
}

PermissionManageWidget::ChangeCallback PermissionManageWidget::callbackOf(int appId)
{
    // Every id from 0 to LastAppId has a callback, including ids with no module.
    return appId >= 0 && appId <= LastAppId ? kCallbacks[size_t(appId)] : nullptr;
}

QString PermissionManageWidget::jobButtonStyle(bool highlighted)
{
    return highlighted ? QStringLiteral("QPushButton{border: 0px; background-color: white; font: 14px \"微软雅黑\"; "
                                        "color: rgb(12, 137, 240); text-align: center;}")
                       : QStringLiteral(
                             "QPushButton{border: 0px; background-color: rgb(243, 246, 246); font: 14px \"微软雅黑\"; "
                             "color: rgb(80, 80, 80); text-align: center;}"
                             "QPushButton:hover{color: rgb(12, 137, 240);}");
}

QString PermissionManageWidget::appButtonStyle(bool highlighted)
{
    return highlighted ? QStringLiteral("QPushButton{border: 0px; background-color: white; font: 14px \"微软雅黑\"; "
                                        "color: rgb(12, 137, 240); text-align: left; padding-left: 35px;}")
                       : QStringLiteral(
                             "QPushButton{border: 0px; background-color: rgb(243, 246, 246); font: 14px \"微软雅黑\"; "
                             "color: rgb(80, 80, 80); text-align: left; padding-left: 35px;}"
                             "QPushButton:hover{color: rgb(12, 137, 240);}");
}

void PermissionManageWidget::loadJobList(int index)
{
    BaseMessage_SqlTable table;
    const QList<QVariantMap> jobs = table.jobList();
    // An out-of-range index falls back to the first job. With no jobs at all, nothing is selected.
    const int chosen = index >= 0 && index < jobs.size() ? index : 0;
    for (int i = 0; i < jobs.size(); ++i) {
        // A job whose id cannot be read gets 0, and submitModify treats that as nothing to save.
        const int id = checked::intOr(jobs.at(i).value(QStringLiteral("id")), 0);
        const QString name = jobs.at(i).value(QStringLiteral("name")).toString();
        auto *button = new QPushButton(buttonText(name), ui->widget_jobColumn);
        button->setObjectName(QStringLiteral("pushButton_job_%1").arg(i));
        button->setFixedHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(jobButtonStyle(false));
        button->setToolTip(name.toHtmlEscaped());
        // Inserted before the layout's last item, so that item stays at the end.
        ui->verticalLayout_jobColumn->insertWidget(ui->verticalLayout_jobColumn->count() - 1, button);
        m_jobButtons << button;
        connect(button, &QPushButton::clicked, this, [this, i, button, id, name] {
            // Clicking the job already selected does nothing, so its set is not fetched again over
            // edits in authList.
            if (button == currentJobButton)
                return;
            selectJob(i, button, id, name);
        });
        if (i == chosen)
            selectJob(i, button, id, name);
    }
}

void PermissionManageWidget::selectJob(int index, QPushButton *button, int id, const QString &name)
{
    // authList still holds the previous set until the new reply is taken. Until then submitModify
    // refuses, because m_loadedJobId differs from jobId.
    jobIndex = index;
    if (currentJobButton)
        currentJobButton->setStyleSheet(jobButtonStyle(false));
    button->setStyleSheet(jobButtonStyle(true));
    ui->pushButton_save->setText(QStringLiteral("保存<%1>设置").arg(buttonText(name)));
    currentJobButton = button;
    m_jobName = name;
    downloadAuthOfJob(id);
}

void PermissionManageWidget::downloadAuthOfJob(int id)
{
    // jobId is set before the request goes out, because the reply handler compares against it.
    jobId = id;
    // Only the reply for the job selected now is taken; one for a job the
    // user has left (late, or answered out of order) is dropped.
    NetRequestObjecet *request =
        PageRequest::create(static_cast<QObject *>(this), PageRequest::dark(ui->stackedWidget));
    QPointer<NetRequestObjecet> guard(request);
    m_authRequest = request;
    connect(request, &NetRequestObjecet::loadSuccess, this, [this, guard, id](QJsonValue value) {
        // Example: the user picks job 4, then job 7. Job 4's reply comes from a request that is no
        // longer m_authRequest, and its id 4 is not jobId 7, so it is dropped.
        if (guard.data() != m_authRequest.data() || id != jobId)
            return;
        deal_downloadJobAuth(value);
    });
    request->requestBody(Base_URL::workcenter_jobauthInfo(), QStringLiteral("id=%1").arg(id).toUtf8(), 0);
}

void PermissionManageWidget::deal_downloadJobAuth(QJsonValue value)
{
    // A reply that is not an array keeps the previous authList and m_loadedJobId. Saving then
    // stays refused for the new job.
    if (value.isArray()) {
        QList<QVariantMap> list;
        for (const QJsonValue &e : value.toArray()) {
            // Elements that are not objects are skipped.
            if (e.isObject())
                list << e.toObject().toVariantMap();
        }
        authList = list;
        m_loadedJobId = jobId;
    }
    allAppList();
}

void PermissionManageWidget::allAppList()
{
    for (QPushButton *b : qAsConst(appButtons)) {
        // Old buttons are taken out of the layout and hidden at once, and deleted when control
        // returns to the event loop. Pages in m_pages are kept for the next job.
        ui->verticalLayout_appColumn->removeWidget(b);
        b->hide();
        b->deleteLater();
    }
    appButtons.clear();
    currentAppButton = nullptr;
    // Start blank: a page left from the job shown before would report its
    // items into this job's set when the first application has no page here.
    ui->stackedWidget->setCurrentWidget(ui->page_empty);
    for (int i = 0; i < authList.size(); ++i) {
        const QString title = authList.at(i).value(QStringLiteral("title")).toString();
        auto *button = new QPushButton(buttonText(title), ui->widget_appColumn);
        button->setObjectName(QStringLiteral("pushButton_app_%1").arg(i));
        button->setFixedHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        // The first application is highlighted and shown at once; the others wait for a click.
        button->setStyleSheet(appButtonStyle(i == 0));
        ui->verticalLayout_appColumn->insertWidget(ui->verticalLayout_appColumn->count() - 1, button);
        appButtons << button;
        connect(button, &QPushButton::clicked, this, [this, i, button] {
            // i is checked against the current size of authList before it is used.
            if (button == currentAppButton || i >= authList.size())
                return;
            if (currentAppButton)
                currentAppButton->setStyleSheet(appButtonStyle(false));
            button->setStyleSheet(appButtonStyle(true));
            currentAppButton = button;
            changeCurrentStackPage(authList.at(i));
        });
        if (i == 0) {
            currentAppButton = button;
            changeCurrentStackPage(authList.at(0));
        }
    }
}

void PermissionManageWidget::changeCurrentStackPage(QVariantMap map)
{
    // The fallback of -1 sends an entry whose id cannot be read to the warning branch.
    const int id = checked::intOr(map.value(QStringLiteral("id")), -1);
    const QVariantList content = map.value(QStringLiteral("content")).toList();
    if (id == 1) {
        // This page is created once, kept in m_pages[1] and reused for every job. setData resets
        // it to the new job's content.
        auto *page = qobject_cast<PermissionBaseWidget *>(m_pages[1]);
        if (!page) {
            page = new PermissionBaseWidget(this);
            m_pages[1] = page;
            connect(page, &PermissionBaseWidget::valueChange, this,
                    [this](QList<QVariantMap> list) { dealBackValue(1, list); });
        }
        // Added to the stack only if it is not there already, so reuse does not add it twice.
        if (ui->stackedWidget->indexOf(page) < 0)
            ui->stackedWidget->addWidget(page);
        ui->stackedWidget->setCurrentWidget(page);
        page->setData(content);
    } else if (id == 8) {
        auto *page = qobject_cast<PermissionMapWidget *>(m_pages[8]);
        if (!page) {
            page = new PermissionMapWidget(this);
            m_pages[8] = page;
            connect(page, &PermissionMapWidget::valueChange, this,
                    [this](QList<QVariantMap> list) { dealBackValue(8, list); });
        }
        if (ui->stackedWidget->indexOf(page) < 0)
            ui->stackedWidget->addWidget(page);
        ui->stackedWidget->setCurrentWidget(page);
        page->setData(content);
    } else if (id >= 2 && id <= LastAppId) {
        // Any other id from 2 to LastAppId goes to a module. An id with no module file stays on
        // the blank page set in allAppList.
        showModulePage(id, content);
    } else {
        AlertWidget::warn(QStringLiteral("即将开放，敬请期待！"));
    }
}

void PermissionManageWidget::showModulePage(int appId, const QVariantList &content)
{
    // The module gets the editor, the stack, the address of m_pages[appId], the content, this
    // application's callback, and the editor as the callback's context.
    const QString file = moduleFileOf(appId);
    const QByteArray entry = entryPointOf(appId);
    // A missing file or entry point leaves the page area as it is.
    SiblingLibrary::call<SiblingExports::InitAutuViewFn>(
        file, entry.constData(), SiblingLibrary::Quiet, static_cast<QWidget *>(this), ui->stackedWidget,
        &m_pages[appId], content, callbackOf(appId), static_cast<void *>(this));
}

void PermissionManageWidget::dealBackValue(int appId, QList<QVariantMap> list)
{
    // Finds the first application entry with appId and replaces each content item whose id matches
    // a changed item. A changed item with no match or an unreadable id is dropped, so a page
    // cannot add items. Example: [{id: 3, selected: true}] replaces the whole entry with id 3, and
    // any fields it lacks are gone.
    for (int a = 0; a < authList.size(); ++a) {
        qint64 id = 0;
        if (!checked::toInt64(authList.at(a).value(QStringLiteral("id")), &id) || id != appId)
            continue;
        QVariantList content = authList.at(a).value(QStringLiteral("content")).toList();
        for (const QVariantMap &m : list) {
            qint64 changedId = 0;
            if (!checked::toInt64(m.value(QStringLiteral("id")), &changedId))
                continue;
            for (int i = 0; i < content.size(); ++i) {
                qint64 existing = 0;
                if (itemId(content.at(i), &existing) && existing == changedId) {
                    content[i] = m;
                    break;
                }
            }
        }
        // Written back because content is a copy taken from the map.
        authList[a].insert(QStringLiteral("content"), content);
        return;
    }
}

void PermissionManageWidget::submitModify()
{
    // Nothing to save without a job; and the set in hand must be the
    // selected job's, never the one shown before it.
    if (jobId <= 0 || !currentJobButton)
        return;
    if (m_loadedJobId != jobId) {
        AlertWidget::warn(QStringLiteral("该职位的权限尚未加载完成，请稍后再保存！"));
        return;
    }
    QJsonArray set;
    // The whole set is sent, every application included, not only the page shown.
    for (const QVariantMap &entry : qAsConst(authList))
        set.append(QJsonObject::fromVariantMap(entry));
    const QString json = QString::fromUtf8(QJsonDocument(set).toJson(QJsonDocument::Compact));
    // One arg() call: the escaped text holds "%2B" and the like.
    const QString body =
        QStringLiteral("content=%1&id=%2").arg(NetRequestObjecet::escapeFormText(json), QString::number(jobId));
    // The name is copied so the success tip names the job that was saved, even if the user has
    // switched job meanwhile.
    const QString jobName = m_jobName;
    NetRequestObjecet *request = PageRequest::create(static_cast<QObject *>(this), PageRequest::dark(this));
    // Only success is handled here. The tip shows the job name cut to kShownNameMax inside angle
    // brackets, or no name if it is empty.
    connect(request, &NetRequestObjecet::loadSuccess, this, [jobName](QJsonValue) {
        const QString named = jobName.isEmpty() ? QString() : QStringLiteral("<%1>").arg(jobName.left(kShownNameMax));
        AlertWidget::tip(PermissionText::forAutoLabel(QStringLiteral("保存%1权限设置成功！").arg(named)));
    });
    request->requestBody(Base_URL::workcenter_jobedit(), body.toUtf8(), 0);
}
