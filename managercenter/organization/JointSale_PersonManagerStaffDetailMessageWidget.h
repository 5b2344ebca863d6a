/*
 * Declares a staff detail card that is built on OrgDetailFrame and keyed by a company id and a
 * staff id. It keeps a copy of the staff member's downloaded detail data, the labels that show it
 * and a job button. Public accessors hand out the child widgets, the ids and the open dialog. The
 * refreshStaffList signal lets owners react when the card reports a change.
 */
#pragma once

#include "OrgDetailFrame.h"
#include "PersonManagerStaffMessageDetail_Model.h"

#include <QJsonValue>
#include <QPointer>

class CommonAddWidget;
class ImageShowLabel;
class QLabel;
class QPushButton;

// The card of a staff member of a company of the joint sale: photo, name,
// mobile number, status and job; the job is the only thing changed here.
class JointSale_PersonManagerStaffDetailMessageWidget : public OrgDetailFrame
{
    Q_OBJECT
public:
    JointSale_PersonManagerStaffDetailMessageWidget(int comid, int id, QWidget *parent = nullptr);
    ~JointSale_PersonManagerStaffDetailMessageWidget() override;

    int companyId() const { return m_comid; }
    int staffId() const { return m_id; }
    // Returns the held detail by value, so callers get a snapshot that later downloads do not
    // change.
    PersonManagerStaffMessageDetail_Model::DetailData detail() const { return m_detail; }
    QLabel *nameLabel() const { return label_name; }
    QLabel *phoneLabel() const { return label_phone; }
    QLabel *statusLabel() const { return label_status; }
    QLabel *jobLabel() const { return label_job; }
    QPushButton *jobButton() const { return pushButton_job; }
    CommonAddWidget *openDialog() const { return m_dialog; }

signals:
    void refreshStaffList();

public slots:
    void showMsg();

private slots:
    void downloadDetailData();
    void dealDetailData(QJsonValue value);
    void modifyJob();

private:
    int m_comid = 0;
    int m_id = 0;
    PersonManagerStaffMessageDetail_Model::DetailData m_detail;
    ImageShowLabel *label_photo = nullptr;
    QLabel *label_name = nullptr;
    QLabel *label_status = nullptr;
    QLabel *label_phone = nullptr;
    QLabel *label_company = nullptr;
    QLabel *label_store = nullptr;
    QLabel *label_job = nullptr;
    QPushButton *pushButton_job = nullptr;
    // Held through QPointer, so it reads as null once the dialog has been destroyed, and
    // openDialog() then returns nullptr.
    QPointer<CommonAddWidget> m_dialog;
};
