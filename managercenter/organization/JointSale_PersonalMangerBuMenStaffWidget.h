#pragma once

#include <QJsonValue>
#include <QPointer>
#include <QWidget>

class CommonAddWidget;
class PersonalMangerBuMenStaffWidget;
class QPushButton;

// The organization of a joint-sale company: the shared organization page in
// the alliance's scope (every level and staff list named by its company),
// plus inviting a company and editing or deleting an own department.
class JointSale_PersonalMangerBuMenStaffWidget : public QWidget
{
    Q_OBJECT
public:
    explicit JointSale_PersonalMangerBuMenStaffWidget(QWidget *parent = nullptr);
    ~JointSale_PersonalMangerBuMenStaffWidget() override;

    PersonalMangerBuMenStaffWidget *page() const { return m_page; }
    QPushButton *inviteButton() const { return m_invite; }
    QPushButton *editDeptButton() const { return m_editDept; }
    QPushButton *deleteButton() const { return m_delete; }
    CommonAddWidget *openDialog() const { return m_dialog; }

signals:
    void staffDetail(int comid, int id, QString name);
    void changeToStoreStaff();

public slots:
    // Ids are unique across the alliance, so the company only travels along.
    void setChooseDeptId(int companyid, int id);
    void refreshContent();
    void refreshItemId(int companyid, int id);

private slots:
    void inviteCompanyJoin();
    void sendInvite(const QString &phone);
    void editDepartment();
    void deleteDepartment();
    void panelShown(int companyid, int deptId, bool mayManage);

private:
    PersonalMangerBuMenStaffWidget *m_page = nullptr;
    QPushButton *m_invite = nullptr;
    QPushButton *m_editDept = nullptr;
    QPushButton *m_delete = nullptr;
    QPointer<CommonAddWidget> m_dialog;
};
