#pragma once

#include <QJsonValue>
#include <QVariantMap>
#include <QWidget>

class OmitLabel;
class QLabel;
class QPushButton;
class QRadioButton;

// Removes a staff member once the manager has said who takes over the
// person's listings, collaboration listings and clients. Before the removal
// it shows how many of each will go where.
class PersonDeleteWidget : public QWidget
{
    Q_OBJECT
public:
    enum Slot { HouseSlot = 0, XieZuoSlot = 1, CustomerSlot = 2 };

    // person: "id" (staff id), "userid" (user id), "name", "phone", "storename".
    explicit PersonDeleteWidget(const QVariantMap &person, QWidget *parent = nullptr);

    // The chosen taker of a slot, as the chooser returned it.
    QVariantMap chosen(int type) const { return m_chosen[qBound(0, type, 2)]; }
    void setChosen(int type, const QVariantMap &entry);
    // The client handling kind: 0 department public, 1 company public, 2 a person.
    int clientKind() const;
    QLabel *handoverLabel() const { return label_handover; }
    QWidget *chooseCustomerRow() const { return widget_chooseCustomer; }
    QPushButton *deleteButton() const { return delete_Btn; }
    QRadioButton *radio(int index) const;

signals:
    void deleteStaffSuccess();

private slots:
    void chooseZhiDingRen();
    void choosePeople(int type);
    void deleteStaff();

private:
    void downloadCounts();
    void dealCounts(const QJsonValue &value);
    void updateHandover();
    OmitLabel *slotLabel(int type) const;

    QVariantMap m_person;
    QVariantMap m_chosen[3];
    bool m_haveCounts = false;
    qint64 m_houses = 0;
    qint64 m_xiezuo = 0;
    qint64 m_clients = 0;
    qint64 m_xiezuoMax = 0;

    QLabel *label_name = nullptr;
    QLabel *label_phone = nullptr;
    QLabel *label_store = nullptr;
    OmitLabel *label_house_people = nullptr;
    OmitLabel *label_xiezuo_people = nullptr;
    QRadioButton *radioButton_1 = nullptr;
    QRadioButton *radioButton_2 = nullptr;
    QRadioButton *radioButton_3 = nullptr;
    QWidget *widget_chooseCustomer = nullptr;
    OmitLabel *label_customer_people = nullptr;
    QLabel *label_handover = nullptr;
    QPushButton *delete_Btn = nullptr;
};
