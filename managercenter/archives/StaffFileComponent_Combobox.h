#pragma once

#include "PersonalFileMessage_Model.h"

#include <QList>
#include <QVariantMap>
#include <QWidget>

class CustomComboBox;
class QLabel;

// A select field of an archive form. It never picks a value by itself: a
// stored value that matches no option leaves the field empty.
class StaffFileComponent_Combobox : public QWidget
{
    Q_OBJECT
public:
    explicit StaffFileComponent_Combobox(QWidget *parent = nullptr);

    void setItemData(const PersonalFileMessage_Model::ItemData &item);
    PersonalFileMessage_Model::ItemData itemData() const { return m_item; }
    CustomComboBox *comboBox() const { return m_combo; }
    QLabel *nameLabel() const { return m_name; }
    // True when the first entry is the empty "no choice" entry.
    bool hasEmptyEntry() const { return m_emptyEntry; }

public slots:
    void comboboxChange();

private:
    PersonalFileMessage_Model::ItemData m_item;
    QList<QVariantMap> m_options;
    bool m_emptyEntry = false;
    QLabel *m_name = nullptr;
    CustomComboBox *m_combo = nullptr;
};
