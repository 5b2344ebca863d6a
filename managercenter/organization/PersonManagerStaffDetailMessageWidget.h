#pragma once

#include "OrgDetailFrame.h"
#include "PersonManagerStaffMessageDetail_Model.h"

class ImageShowLabel;
class PersonManagerStaffBaseMessageWidget;
class PersonManagerStaffFileMessageWidget;
class QLabel;
class QPushButton;

// The staff detail over the tab container: the person's photo, name,
// status and mobile number, the password reset, and the tabs "基本信息" and
// "员工档案".
class PersonManagerStaffDetailMessageWidget : public OrgDetailFrame
{
    Q_OBJECT
public:
    // id: staff id; yongid: user id (0 when the opener does not know it).
    PersonManagerStaffDetailMessageWidget(int id, int yongid, QWidget *parent = nullptr);

    PersonManagerStaffBaseMessageWidget *baseTab() const { return m_base; }
    PersonManagerStaffFileMessageWidget *fileTab() const { return m_file; }
    QLabel *nameLabel() const { return label_name; }
    QLabel *phoneLabel() const { return label_phone; }
    QLabel *statusLabel() const { return label_status; }
    QPushButton *resetButton() const { return pushButton_reset; }
    ImageShowLabel *photoLabel() const { return label_photo; }

    static QString statusStyle(bool joined);

signals:
    void refreshStaffList();

public slots:
    void showMsg();
    // Fills the header from the loaded detail.
    void showHeader(PersonManagerStaffMessageDetail_Model::DetailData detail);
    void resetPassword();

private:
    void sendResetPassword(int staffid);

    int m_id = 0;
    PersonManagerStaffMessageDetail_Model::DetailData m_detail;
    PersonManagerStaffBaseMessageWidget *m_base = nullptr;
    PersonManagerStaffFileMessageWidget *m_file = nullptr;
    ImageShowLabel *label_photo = nullptr;
    QLabel *label_name = nullptr;
    QLabel *label_status = nullptr;
    QLabel *label_phone = nullptr;
    QPushButton *pushButton_reset = nullptr;
};
