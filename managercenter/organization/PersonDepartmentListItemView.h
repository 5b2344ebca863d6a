#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class PersonDepartmentListItemView;
}

// One row of the sub-department list: the name and a right arrow.
class PersonDepartmentListItemView : public QWidget
{
    Q_OBJECT
public:
    explicit PersonDepartmentListItemView(QWidget *parent = nullptr);
    ~PersonDepartmentListItemView() override;

    void setText(const QString &text);
    QString text() const;

signals:
    void clickItem();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Ui::PersonDepartmentListItemView *ui;
};
