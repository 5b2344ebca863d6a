#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// One chip: a caption with an edit button and a close button. A default
// chip ("defalut") offers no removal; a chip without "modify" no editing.
class ChoosePeople_Item : public QWidget
{
    Q_OBJECT
public:
    explicit ChoosePeople_Item(QWidget *parent = nullptr);

    void setItemData(const QString &title, bool defalut = false, bool modify = true);
    QString title() const { return m_title; }
    bool isDefault() const { return m_default; }
    bool canModify() const { return m_modify; }
    // Background colour of the chip (a style-sheet colour).
    void setBackColor(const QString &color);
    QString backColor() const { return m_color; }

    QPushButton *closeButton() const { return m_closeButton; }
    QPushButton *editButton() const { return m_editButton; }

    static QString defaultColor() { return QStringLiteral("rgb(215, 233, 255)"); }

signals:
    void deleteBtnClick();
    void modifyItem();

private:
    void applyStyle();

    QLabel *m_label = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QString m_title;
    QString m_color;
    bool m_default = false;
    bool m_modify = true;
};
