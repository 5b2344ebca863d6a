#pragma once

#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

class QCheckBox;

namespace Ui {
class PermissionMapWidget;
}

// The permission page of application 8, the school-district house search:
// items 133 (add), 134 (edit) and 135 (delete).
class PermissionMapWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionMapWidget(QWidget *parent = nullptr);
    ~PermissionMapWidget() override;

    // The application's items; the page is reused for every job.
    void setData(const QVariantList &content);
    QList<QVariantMap> items() const;

signals:
    void valueChange(QList<QVariantMap> list);

public slots:
    void dealValueChange();

private:
    QCheckBox *boxOf(int index) const;

    Ui::PermissionMapWidget *ui;
    QVariantMap m_maps[3];
};
