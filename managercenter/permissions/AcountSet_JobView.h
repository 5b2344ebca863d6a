#pragma once

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class AcountSet_JobListView;
class BaseMessage_SqlTable;
class ScrollListWidget;

namespace Ui {
class AcountSet_JobView;
}

// The company's jobs (职位管理): the list from the cache, refreshed from the
// server on opening and after every add, edit or delete.
class AcountSet_JobView : public QWidget
{
    Q_OBJECT
public:
    explicit AcountSet_JobView(QWidget *parent = nullptr);
    ~AcountSet_JobView() override;

    ScrollListWidget *listWidget() const;
    QList<AcountSet_JobListView *> rows() const;

signals:
    void jobAuthSet(int index);

public slots:
    void addJob();
    void editJob(QVariantMap map);
    void deleteJob(QVariantMap map);
    void refresh();

private:
    void finshData_jobList(int type);
    void rebuildList();

    Ui::AcountSet_JobView *ui;
    QPointer<BaseMessage_SqlTable> m_refresh;
};
