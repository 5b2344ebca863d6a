// An application's permission page for the manager center's permission
// editor. Built once per module file: KV_AUTH_APP_ID / KV_AUTH_APP_TITLE name
// the application behind "initAutuView"; with KV_AUTH_SHAREDSTOCK the file
// exports the shared-stock pair "initAutuView_cloud" and "initAutuView_city"
// (applications 6 and 7) instead.
#include "SiblingLibraryExports.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One page per application, created in the editor's slot once and refilled
// on every call. It reports the whole changed item, never a part of it.
class AuthPage : public QWidget
{
public:
    AuthPage(QWidget *parent, int appId, const QString &title) : QWidget(parent), m_appId(appId)
    {
        // The id in the object name lets the "#kv_authpage_N" selector below paint only this page
        // white, not every child widget.
        setObjectName(QStringLiteral("kv_authpage_%1").arg(appId));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("QWidget#%1{background-color: white;}"
                                     "QLabel{font: bold 15px \"微软雅黑\"; color: rgb(60,60,60);}"
                                     "QCheckBox{font: 14px \"微软雅黑\"; color: rgb(80,80,80); spacing: 6px;}")
                          .arg(objectName()));
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(30, 20, 30, 20);
        outer->setSpacing(15);
        auto *caption = new QLabel(title + QStringLiteral("权限"), this);
        caption->setObjectName(QStringLiteral("label_app_title"));
        // Plain text, so a title containing markup is shown exactly as given.
        caption->setTextFormat(Qt::PlainText);
        outer->addWidget(caption);
        m_grid = new QGridLayout;
        m_grid->setHorizontalSpacing(20);
        m_grid->setVerticalSpacing(10);
        outer->addLayout(m_grid);
        outer->addStretch();
    }

    int appId() const { return m_appId; }

    // Each call deletes the old boxes and rebuilds from items. Entries that are not maps, or are
    // empty maps, are skipped, so an index counts only kept items. The grid is three wide: the
    // fifth kept item (index 4) goes to row 1, column 1. Names are cut to 40 characters.
    void fill(const QVariantList &items, SiblingExports::AuthChangeCallback changed, void *context)
    {
        // The latest caller's callback and context: the page outlives a job switch.
        m_changed = changed;
        m_context = context;
        // Deleting the boxes also drops their click connections, so a stale index from the
        // previous fill can no longer reach report.
        qDeleteAll(m_boxes);
        m_boxes.clear();
        m_items.clear();
        for (const QVariant &v : items) {
            const QVariantMap item = v.toMap();
            if (item.isEmpty())
                continue;
            const int index = m_items.size();
            m_items << item;
            auto *box = new QCheckBox(item.value(QStringLiteral("name")).toString().left(40), this);
            box->setObjectName(QStringLiteral("checkBox_item_%1").arg(item.value(QStringLiteral("id")).toInt()));
            box->setMinimumHeight(30);
            box->setCursor(Qt::PointingHandCursor);
            box->setChecked(item.value(QStringLiteral("selected")).toBool());
            m_grid->addWidget(box, index / 3, index % 3);
            m_boxes << box;
            // The lambda captures the index, not the item, so report reads the item's current
            // state from m_items at click time.
            QObject::connect(box, &QCheckBox::clicked, this, [this, index](bool checked) { report(index, checked); });
        }
    }

private:
    // The new state is stored in the item first, so a later report carries it. The callback
    // receives a one-element compact JSON array with every key of the item, e.g.
    // [{"id":3,"name":"…","selected":true}]. Without a callback the state is still kept.
    void report(int index, bool checked)
    {
        if (index < 0 || index >= m_items.size())
            return;
        m_items[index].insert(QStringLiteral("selected"), checked);
        if (!m_changed)
            return;
        const QJsonArray changed{QJsonObject::fromVariantMap(m_items.at(index))};
        m_changed(QString::fromUtf8(QJsonDocument(changed).toJson(QJsonDocument::Compact)), m_context);
    }

    int m_appId;
    QGridLayout *m_grid = nullptr;
    QList<QCheckBox *> m_boxes;
    QList<QVariantMap> m_items;
    SiblingExports::AuthChangeCallback m_changed = nullptr;
    void *m_context = nullptr;
};

void showPage(int appId, const QString &title, QWidget *editor, QStackedWidget *pages, QWidget **slot,
              const QVariantList &items, SiblingExports::AuthChangeCallback changed, void *context)
{
    // Without a stack or a slot, nothing is created and the callback is not stored.
    if (!pages || !slot)
        return;
    auto *page = dynamic_cast<AuthPage *>(*slot);
    // The widget in the slot is reused only when it is an AuthPage for the same application. When
    // the cloud and city pages share one slot, alternate calls build a new page each time.
    if (!page || page->appId() != appId) {
        page = new AuthPage(editor, appId, title);
        *slot = page;
    }
    // The page is added to the stack only when it is absent, so a reused page is never inserted
    // twice.
    if (pages->indexOf(page) < 0)
        pages->addWidget(page);
    pages->setCurrentWidget(page);
    // Filling happens after the switch, and on every call, so a reused page always shows the
    // latest items and reports to the latest callback.
    page->fill(items, changed, context);
}

} // namespace

extern "C" {

#ifdef KV_AUTH_SHAREDSTOCK
Q_DECL_EXPORT void initAutuView_cloud(QWidget *editor, QStackedWidget *pages, QWidget **slot, QVariantList items,
                                      SiblingExports::AuthChangeCallback changed, void *context)
{
    showPage(6, QStringLiteral("云端共享"), editor, pages, slot, items, changed, context);
}

Q_DECL_EXPORT void initAutuView_city(QWidget *editor, QStackedWidget *pages, QWidget **slot, QVariantList items,
                                     SiblingExports::AuthChangeCallback changed, void *context)
{
    showPage(7, QStringLiteral("同城合作"), editor, pages, slot, items, changed, context);
}
#else
Q_DECL_EXPORT void initAutuView(QWidget *editor, QStackedWidget *pages, QWidget **slot, QVariantList items,
                                SiblingExports::AuthChangeCallback changed, void *context)
{
    // The title macro is taken as UTF-8 bytes; the id macro must be an int constant.
    showPage(KV_AUTH_APP_ID, QString::fromUtf8(KV_AUTH_APP_TITLE), editor, pages, slot, items, changed, context);
}
#endif
}

#ifdef KV_AUTH_SHAREDSTOCK
static_assert(std::is_same<decltype(&initAutuView_cloud), SiblingExports::InitAutuViewFn>::value, "initAutuView_cloud");
static_assert(std::is_same<decltype(&initAutuView_city), SiblingExports::InitAutuViewFn>::value, "initAutuView_city");
#else
static_assert(std::is_same<decltype(&initAutuView), SiblingExports::InitAutuViewFn>::value, "initAutuView");
#endif
