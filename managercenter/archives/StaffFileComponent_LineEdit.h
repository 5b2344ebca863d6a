/*
 * Declares the text field component, which keeps its ItemData in step with its line edit.
 */
#pragma once

#include "PersonalFileMessage_Model.h"

#include <QWidget>

class QLabel;
class QLineEdit;

// A text field of an archive form.
class StaffFileComponent_LineEdit : public QWidget
{
    Q_OBJECT
public:
    explicit StaffFileComponent_LineEdit(QWidget *parent = nullptr);

    void setItemData(const PersonalFileMessage_Model::ItemData &item);
    // A copy whose value holds the edit's current text.
    PersonalFileMessage_Model::ItemData itemData() const { return m_item; }
    QLineEdit *lineEdit() const { return m_edit; }
    QLabel *nameLabel() const { return m_name; }

public slots:
    void textChange();

private:
    PersonalFileMessage_Model::ItemData m_item;
    QLabel *m_name = nullptr;
    QLineEdit *m_edit = nullptr;
};
