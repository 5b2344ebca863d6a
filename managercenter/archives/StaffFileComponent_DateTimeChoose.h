#pragma once

#include "PersonalFileMessage_Model.h"

#include <QPointer>
#include <QWidget>

#include "CommonAddWidget.h"
class QLabel;
class QPushButton;

// A date field of an archive form ("yyyy-MM-dd").
class StaffFileComponent_DateTimeChoose : public QWidget
{
    Q_OBJECT
public:
    explicit StaffFileComponent_DateTimeChoose(QWidget *parent = nullptr);

    void setItemData(const PersonalFileMessage_Model::ItemData &item);
    PersonalFileMessage_Model::ItemData itemData() const { return m_item; }
    QPushButton *dateButton() const { return m_button; }
    QLabel *nameLabel() const { return m_name; }
    CommonAddWidget *chooser() const { return m_frame; }

public slots:
    void chooseTime();
    // The chooser's result: the button and the value take the date text.
    void setDate(const QString &date);

private:
    PersonalFileMessage_Model::ItemData m_item;
    QLabel *m_name = nullptr;
    QPushButton *m_button = nullptr;
    QPointer<CommonAddWidget> m_frame;
};
