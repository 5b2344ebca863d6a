#pragma once

#include <QVariantMap>
#include <QWidget>

namespace Ui {
class AcountSet_JobListView;
}

// One row of the job list: name, description and the buttons "设置",
// "编辑", "删除". Emits its whole record unchanged.
class AcountSet_JobListView : public QWidget
{
    Q_OBJECT
public:
    explicit AcountSet_JobListView(QWidget *parent = nullptr);
    ~AcountSet_JobListView() override;

    void setData(const QVariantMap &map);
    QVariantMap data() const { return m_data; }

signals:
    void editJobAuth();
    void editJob(QVariantMap map);
    void deleteJob(QVariantMap map);

private:
    Ui::AcountSet_JobListView *ui;
    QVariantMap m_data;
};
