#pragma once

#include "PersonalFileMessage_Model.h"

#include <QString>
#include <QWidget>

class QPushButton;

// One group of a staff or department archive: its title, an "编辑" button
// and one "%1：%2" line per field; photo fields show links to view and
// download the pictures.
class PersonManagerStaffFileItemView : public QWidget
{
    Q_OBJECT
public:
    explicit PersonManagerStaffFileItemView(QWidget *parent = nullptr);

    void setGroup(const PersonalFileMessage_Model::GroupData &group, bool editable);
    PersonalFileMessage_Model::GroupData group() const { return m_group; }
    QPushButton *editButton() const { return m_edit; }
    // The lines shown, as plain text.
    QStringList lines() const { return m_lines; }

signals:
    void editItem();

public slots:
    void linkClick(PersonalFileMessage_Model::ItemData item, QString link);

private:
    PersonalFileMessage_Model::GroupData m_group;
    QPushButton *m_edit = nullptr;
    QStringList m_lines;
};
