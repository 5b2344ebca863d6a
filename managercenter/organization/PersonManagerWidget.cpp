/*
 * Hosts the organization tab: a 35-pixel refresh strip over a stack holding one staff page. That
 * page is built lazily as either the ordinary or the joint-sale page, depending on the mode fixed
 * at construction. The page's staff and department signals are re-emitted from here, and refresh
 * and department choice are forwarded to whichever page exists.
 */
#include "PersonManagerWidget.h"

#include "DataCenter.h"
#include "JointSale_PersonalMangerBuMenStaffWidget.h"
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
    // The strip's refresh reaches the existing pages through refreshContent.
    connect(m_top, &ManagerCenterTopOperateView::refreshData, this, &PersonManagerWidget::refreshContent);
    // The staff page is built and shown right away, so the page for this mode exists before any
    // caller uses the getters.
    gotoBumenStaff();
}

PersonManagerWidget::~PersonManagerWidget() = default;

void PersonManagerWidget::gotoBumenStaff()
{
    // Each page is created only while its QPointer is null, so a page is built once and is rebuilt
    // only if it has been destroyed.
    if (m_jointSale) {
        if (!m_jointStaff) {
            m_jointStaff = new JointSale_PersonalMangerBuMenStaffWidget(m_stack);
            // Joint-page staff ids are routed by company. An id of another company goes out as
            // otherStaffDetail; company 0 or our own company goes out as staffDetail, with 0 as
            // the second id.
            connect(m_jointStaff, &JointSale_PersonalMangerBuMenStaffWidget::staffDetail, this,
                    [this](int comid, int id, QString name) {
                        // A partner's staff member gets the partner card; our own
                        // the full detail.
                        if (comid != 0 && comid != DataCenter::CompanyID.toInt())
                            emit otherStaffDetail(comid, id);
                        else
                            emit staffDetail(id, 0, name);
                    });
            connect(m_jointStaff, &JointSale_PersonalMangerBuMenStaffWidget::changeToStoreStaff, this,
                    &PersonManagerWidget::gotoStoreStaff);
        }
        // The indexOf check keeps a repeated call from adding the same page to the stack twice.
        if (m_stack->indexOf(m_jointStaff) < 0)
            m_stack->addWidget(m_jointStaff);
        m_stack->setCurrentWidget(m_jointStaff);
        return;
    }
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
    // The joint page is always reset with -1, -1, whatever id is passed; only the ordinary page
    // receives the id.
    if (m_jointStaff)
        m_jointStaff->setChooseDeptId(-1, -1);
    if (m_bumenStaff)
        m_bumenStaff->setChooseDeptId(id);
}

void PersonManagerWidget::refreshContent()
{
    // The null checks are needed because only the page for the current mode is ever built.
    if (m_jointStaff)
        m_jointStaff->refreshContent();
    if (m_bumenStaff)
        m_bumenStaff->refreshContent();
}
