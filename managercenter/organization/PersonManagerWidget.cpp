#include "PersonManagerWidget.h"

#include "ManagerCenterTopOperateView.h"
#include "PersonalMangerBuMenStaffWidget.h"

#include <QGridLayout>
#include <QStackedWidget>

PersonManagerWidget::PersonManagerWidget(QWidget *parent, bool jointSale) : QWidget(parent), m_jointSale(jointSale)
{
    setObjectName(QStringLiteral("PersonManagerWidget"));
    resize(1128, 758);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_top = new ManagerCenterTopOperateView(this);
    m_top->setFixedHeight(35);
    grid->addWidget(m_top, 0, 0);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    grid->addWidget(m_stack, 1, 0);
    connect(m_top, &ManagerCenterTopOperateView::refreshData, this, &PersonManagerWidget::refreshContent);
    gotoBumenStaff();
}

PersonManagerWidget::~PersonManagerWidget() = default;

void PersonManagerWidget::gotoBumenStaff()
{
    // The joint-sale organization is a page of its own; until it is part of
    // the module a joint-sale company sees its own organization here.
    if (!m_bumenStaff) {
        m_bumenStaff = new PersonalMangerBuMenStaffWidget(m_stack);
        connect(m_bumenStaff, &PersonalMangerBuMenStaffWidget::staffDetail, this, &PersonManagerWidget::staffDetail);
        connect(m_bumenStaff, &PersonalMangerBuMenStaffWidget::deptDetail, this, &PersonManagerWidget::deptDetail);
        connect(m_bumenStaff, &PersonalMangerBuMenStaffWidget::changeToStoreStaff, this,
                &PersonManagerWidget::gotoStoreStaff);
    }
    if (m_stack->indexOf(m_bumenStaff) < 0)
        m_stack->addWidget(m_bumenStaff);
    m_stack->setCurrentWidget(m_bumenStaff);
}

void PersonManagerWidget::gotoStoreStaff() {}

void PersonManagerWidget::setChooseDeptId(int id)
{
    if (m_bumenStaff)
        m_bumenStaff->setChooseDeptId(id);
}

void PersonManagerWidget::refreshContent()
{
    if (m_bumenStaff)
        m_bumenStaff->refreshContent();
}
