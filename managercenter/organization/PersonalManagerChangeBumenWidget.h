#pragma once

#include <QJsonValue>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class OmitLabel;
class QLabel;
class QPushButton;

// Moves a staff member to another main department; the person's listings
// go to the takeover record the server names.
class PersonalManagerChangeBumenWidget : public QWidget
{
    Q_OBJECT
public:
    // staff: at least "userid" (user id) and "storename" (old main department).
    explicit PersonalManagerChangeBumenWidget(const QVariantMap &staff, QWidget *parent = nullptr);

    QLabel *oldLabel() const { return label_old; }
    OmitLabel *bumenLabel() const { return label_bumen; }
    QPushButton *submitButton() const { return pushButton_submit; }
    QVariantMap chosenDept() const { return m_newDept; }
    QVariantMap takeoverRecord() const { return m_takeover; }
    // Sets the new department as the chooser would (dept_id, dept_name).
    void setChosenDept(const QVariantMap &dept);

signals:
    void changeStoreSuccess(int storeid, QString name);

private slots:
    void chooseBumen();
    void openChooseBumen(QStringList ids);
    void download_mgrMsg();
    void dealMgrData(QJsonValue value);
    void submitData();

private:
    QVariantMap m_staff;
    QVariantMap m_newDept;
    QVariantMap m_takeover;
    QLabel *label_old = nullptr;
    OmitLabel *label_bumen = nullptr;
    QPushButton *pushButton_submit = nullptr;
};
