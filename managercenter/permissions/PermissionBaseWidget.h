#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

class PermissionRangeChooseWidget;
class QCheckBox;
class QGridLayout;

namespace Ui {
class PermissionBaseWidget;
}

// The manager center's own permission page (application 1): seven items,
// three of them with a data range, and under "管理员工账号" the jobs its
// holder may give to staff.
class PermissionBaseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionBaseWidget(QWidget *parent = nullptr);
    ~PermissionBaseWidget() override;

    // The application's items; the page is reused for every job.
    void setData(const QVariantList &content);

    // The seven item ids, in page order.
    static const QList<int> &itemIds();
    // The seven item maps, in page order.
    QList<QVariantMap> items() const;
    QCheckBox *itemBox(int itemId) const;
    PermissionRangeChooseWidget *rangeChooser(int itemId) const;
    QList<QCheckBox *> jobBoxes() const { return m_jobBoxes; }
    QWidget *jobContainer() const;

signals:
    void valueChange(QList<QVariantMap> list);

public slots:
    void dealValueChange();
    void setDeHaveChoose(QString allSons, QList<QCheckBox *> list);
    void addBoxs(QList<QCheckBox *> &boxList, QGridLayout *&layout, int type, QStringList allList);
    void sonBoxsChoose(QVariantMap &data_map, QString txt, bool checked);
    void changeFollow(QWidget *&widget, QList<QCheckBox *> &boxList, QVariantMap &data_map, bool choose);

private:
    int indexOf(int itemId) const;
    void emitChange();

    Ui::PermissionBaseWidget *ui;
    QList<QVariantMap> m_maps;
    QList<QCheckBox *> m_jobBoxes;
    QGridLayout *m_jobLayout = nullptr;
    QWidget *m_jobWidget = nullptr;
};
