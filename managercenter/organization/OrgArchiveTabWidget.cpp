/*
 * Shows the archive groups of one owner, a user or a department depending on the kind, as a
 * scrolling column of group views. The constructor is protected, so this class is used only as a
 * base. Setting an owner calls downloadDetailData, which picks the staff or department roster URL
 * by kind. Its reply is parsed into m_groups, and showContent rebuilds every view from them.
 * Editing a group opens ArchiveEditWidget's dialog, and a successful save downloads the data
 * again.
 */
#include "OrgArchiveTabWidget.h"

#include "ArchiveEditWidget.h"
#include "Base_URL.h"
#include "CommonAddWidget.h"
#include "DataCenter.h"
#include "PageRequest.h"
#include "PersonManagerStaffFileItemView.h"
#include "UserMessage_DataSqlTable.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

OrgArchiveTabWidget::OrgArchiveTabWidget(PersonalFileMessage_Model::ArchiveKind kind, int ownerId, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_ownerId(ownerId)
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color: white;"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{width: 4px; background: white;}"
                       "QScrollBar::handle:vertical{background: rgb(181, 181, 181); border-radius: 2px;}"));
    auto *content = new QWidget(scroll);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    // The trailing stretch keeps the views packed at the top; showContent inserts at count() - 1
    // so the stretch stays last.
    m_list->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // An owner of 0 or less loads nothing until setOwnerId supplies a real one.
    if (m_ownerId > 0)
        downloadDetailData();
}

void OrgArchiveTabWidget::setOwnerId(int ownerId)
{
    // Compares against the owner last requested, so asking again for the same owner does not send
    // a second request.
    if (ownerId <= 0 || ownerId == m_loadedFor)
        return;
    m_ownerId = ownerId;
    downloadDetailData();
}

void OrgArchiveTabWidget::downloadDetailData()
{
    if (m_ownerId <= 0)
        return;
    const int owner = m_ownerId;
    m_loadedFor = owner;
    const bool staff = m_kind == PersonalFileMessage_Model::StaffArchive;
    PageRequest::create(
        this,
        [this, owner](const QJsonValue &v) {
            // Replies for an earlier owner are dropped. For example, owner 5 is requested, then
            // setOwnerId(8) is called; when the reply for 5 arrives, 5 != 8 and it is ignored.
            if (owner == m_ownerId)
                dealStaffData(v);
        },
        PageRequest::dark(this))
        ->request(staff ? Base_URL::p_archives_getRosterInfo() : Base_URL::omp_archives_getRosterInfo(),
                  QVariantMap{{staff ? QStringLiteral("userid") : QStringLiteral("deptId"), QString::number(owner)}},
                  NetRequestObjecet::Get, NetRequestObjecet::Form, true);
}

void OrgArchiveTabWidget::dealStaffData(QJsonValue value)
{
    m_groups = PersonalFileMessage_Model::parseGroups(value);
    showContent();
}

void OrgArchiveTabWidget::showContent()
{
    // Old views are taken out of the layout and deleted later, since a view's own signal may be
    // the reason for this rebuild.
    for (PersonManagerStaffFileItemView *view : qAsConst(m_views)) {
        m_list->removeWidget(view);
        view->deleteLater();
    }
    m_views.clear();
    // Managers may edit; otherwise the held flag of permission record 1 in the local table
    // decides.
    bool editable = DataCenter::isManager;
    if (!editable) {
        UserMessage_DataSqlTable cache;
        editable = cache.permission(1).held;
    }
    for (const auto &group : qAsConst(m_groups)) {
        auto *view = new PersonManagerStaffFileItemView(m_list->parentWidget());
        // Groups outside the system set cannot be saved.
        view->setGroup(group, editable && !PersonalFileMessage_Model::saveUrl(m_kind, group.groupId).isEmpty());
        // The group is captured by value, so the edit works with the data as it was when this view
        // was built.
        connect(view, &PersonManagerStaffFileItemView::editItem, this, [this, group] { editContent(group); });
        m_list->insertWidget(m_list->count() - 1, view);
        m_views << view;
    }
}

void OrgArchiveTabWidget::editContent(PersonalFileMessage_Model::GroupData model)
{
    ArchiveEditWidget *editor = nullptr;
    QPointer<CommonAddWidget> frame = ArchiveEditWidget::openDialog(m_kind, model, m_ownerId, &editor);
    if (editor)
        connect(editor, &ArchiveEditWidget::modifySuccess, this, [this] { downloadDetailData(); });
    Q_UNUSED(frame)
}
