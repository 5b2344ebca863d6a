/*
 * Declares a clickable search-result row. setText and text wrap the name label, a mouse press
 * emits clickItem, and entering or leaving repaints the row so the style sheet's hover shade
 * follows the pointer.
 */
#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class PersonManagerLeftSearchStaffItemView;
}

// One hit of the organization search: "【员工】name" or "【部门】name".
class PersonManagerLeftSearchStaffItemView : public QWidget
{
    Q_OBJECT
public:
    explicit PersonManagerLeftSearchStaffItemView(QWidget *parent = nullptr);
    ~PersonManagerLeftSearchStaffItemView() override;

    void setText(const QString &text);
    QString text() const;

signals:
    void clickItem();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Ui::PersonManagerLeftSearchStaffItemView *ui;
};
