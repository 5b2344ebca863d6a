#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class PersonManagerStaffListItemView;
}

// One row of a department's staff list: name, phone, city, main
// department, job (or "管理员") and status.
class PersonManagerStaffListItemView : public QWidget
{
    Q_OBJECT
public:
    explicit PersonManagerStaffListItemView(QWidget *parent = nullptr);
    ~PersonManagerStaffListItemView() override;

    void setData(const QString &name, const QString &phone, const QString &city, const QString &storeName, bool isBoss,
                 const QString &job, bool apply, const QString &statusName);

    // Shown texts, left to right, and the status colour (for checks).
    QStringList texts() const;
    QString statusStyle() const;

signals:
    void clickItem();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Ui::PersonManagerStaffListItemView *ui;
};
