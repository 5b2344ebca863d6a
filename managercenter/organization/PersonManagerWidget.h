/*
 * Declares the organization tab: the mode flag, the refresh strip, the page stack and weak
 * pointers to the two possible staff pages. Getters expose them, and the signals carry staff and
 * department choices up to the owner.
 */
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class ManagerCenterTopOperateView;
#include "JointSale_PersonalMangerBuMenStaffWidget.h"
#include "PersonalMangerBuMenStaffWidget.h"
class QStackedWidget;

// The organization tab: the refresh strip over the organization of the
// company (the ordinary page, or the joint-sale one).
class PersonManagerWidget : public QWidget
{
    Q_OBJECT
public:
    PersonManagerWidget(QWidget *parent, bool jointSale);
    ~PersonManagerWidget() override;

    bool isJointSale() const { return m_jointSale; }
    PersonalMangerBuMenStaffWidget *bumenStaffPage() const { return m_bumenStaff; }
    JointSale_PersonalMangerBuMenStaffWidget *jointStaffPage() const { return m_jointStaff; }
    ManagerCenterTopOperateView *topView() const { return m_top; }

signals:
    // The second id is whatever the ordinary page sends; the joint-page path always sends 0 for
    // it.
    void staffDetail(int id, int yongid, QString name);
    void otherStaffDetail(int comid, int id);
    void deptDetail(int id);

public slots:
    void setChooseDeptId(int id);
    void refreshContent();

private slots:
    void gotoBumenStaff();
    void gotoStoreStaff();

private:
    bool m_jointSale = false;
    ManagerCenterTopOperateView *m_top = nullptr;
    QStackedWidget *m_stack = nullptr;
    // These QPointers read as null once their page is destroyed, and gotoBumenStaff checks exactly
    // that before it builds a page.
    QPointer<PersonalMangerBuMenStaffWidget> m_bumenStaff;
    QPointer<JointSale_PersonalMangerBuMenStaffWidget> m_jointStaff;
};
