/*
 * Lists the field groups of one archive kind in a scroll area, one FieldManagerBigItemView block
 * per group. downloadData fetches the list, dealDataJson parses it into m_groups, and showContent
 * replaces every block. The blocks' add and edit signals are passed straight on. Deleting a field
 * first asks for confirmation, then posts the delete and downloads the list again. A serial number
 * makes only the reply of the latest download count.
 */
#include "StaffFileFieldMangerWidget.h"

#include "AlertWidget.h"
#include "FieldManagerBigItemView.h"
#include "PageRequest.h"
#include "PersonalFileMessage_Model.h"

#include <QScrollArea>
#include <QVBoxLayout>

// Any type other than 1 is taken as 0.
StaffFileFieldMangerWidget::StaffFileFieldMangerWidget(int type, QWidget *parent)
    : QWidget(parent), m_type(type == 1 ? 1 : 0)
{
    setObjectName(QStringLiteral("StaffFileFieldMangerWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#StaffFileFieldMangerWidget{background:white;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea{border:0px;background:white;}"
                       "QScrollBar:vertical{width:4px;background:transparent;margin:0px;}"
                       "QScrollBar::handle:vertical{background:rgb(181,181,181);border-radius:2px;min-height:20px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"));
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("scrollContent"));
    content->setStyleSheet(QStringLiteral("#scrollContent{background:white;}"));
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 20);
    m_list->setSpacing(6);
    // The stretch stays last, so the blocks inserted before it are packed at the top.
    m_list->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // The list is requested as soon as the tab exists.
    downloadData();
}

void StaffFileFieldMangerWidget::downloadData()
{
    // Each call takes a new serial. A reply whose serial is no longer the latest is dropped; an
    // earlier download still in flight after a delete is one such case.
    const int serial = ++m_serial;
    PageRequest::create(
        this,
        [this, serial](const QJsonValue &value) {
            if (serial == m_serial)
                dealDataJson(value);
        },
        PageRequest::light(this))
        ->request(FieldManagerList_Model::listUrl(m_type), QVariant(), NetRequestObjecet::Get, NetRequestObjecet::Form,
                  m_type == 1);
}

void StaffFileFieldMangerWidget::dealDataJson(QJsonValue value)
{
    m_groups = FieldManagerList_Model::parseGroups(value);
    showContent();
}

void StaffFileFieldMangerWidget::showContent()
{
    // Old blocks leave the layout at once and are deleted later by the event loop.
    for (FieldManagerBigItemView *b : qAsConst(m_blocks)) {
        m_list->removeWidget(b);
        b->hide();
        b->deleteLater();
    }
    m_blocks.clear();
    for (const FieldManagerList_Model::GroupData &group : qAsConst(m_groups)) {
        auto *block = new FieldManagerBigItemView(this);
        block->setGroupData(group);
        connect(block, &FieldManagerBigItemView::addItem, this, &StaffFileFieldMangerWidget::addItem);
        connect(block, &FieldManagerBigItemView::editClick, this, &StaffFileFieldMangerWidget::editClick);
        // The group is captured by value, so the confirmation names the group this block was built
        // for.
        connect(block, &FieldManagerBigItemView::deleteItem, this,
                [this, group](const FieldManagerList_Model::ItemData &item) { deleteItem(group, item); });
        // count() - 1 is the stretch's index, so each block goes just above it, keeping the groups
        // in order.
        m_list->insertWidget(m_list->count() - 1, block);
        m_blocks.append(block);
    }
}

void StaffFileFieldMangerWidget::deleteItem(FieldManagerList_Model::GroupData model,
                                            FieldManagerList_Model::ItemData itemModel)
{
    // A top-level alert; nothing is sent unless its sure button is clicked.
    auto *alert = new AlertWidget(nullptr);
    alert->setSureButton(QStringLiteral("删除"));
    alert->showMessage(
        PersonalFileMessage_Model::alertText(
            QStringLiteral("您确定要删除【%1】中的字段<%2>吗？").arg(model.groupName, itemModel.fieldName)),
        AlertWidget::Tip, AlertWidget::SureCancel);
    connect(alert, &AlertWidget::sureClick, this, [this, model, itemModel] {
        // The server gets the group id and the field's key; the display names are used only in the
        // message.
        const QVariantMap body{{QStringLiteral("groupId"), model.groupId}, {QStringLiteral("key"), itemModel.key}};
        PageRequest::create(
            this,
            [this](const QJsonValue &) {
                // Reloading redraws the whole list from the server rather than removing the one
                // block locally.
                downloadData();
                AlertWidget::tip(QStringLiteral("删除字段成功！"));
            },
            PageRequest::dark(this))
            ->request(FieldManagerList_Model::deleteUrl(m_type), body, NetRequestObjecet::Post, NetRequestObjecet::Json,
                      m_type == 1);
    });
}
