#pragma once

#include "AddDiaoYuHouseTypeChooseWidget.h"
#include "DiaoYuLogList_Model.h"
#include "LogPageTools.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

namespace Ui {
class DiaoYuLogListWidget;
}

class DiaoYuLogsListItemView;

// The fishing log: the company's decoy houses and who looked at them, with
// adding, editing (both in the house-book module) and deleting decoys.
class DiaoYuLogListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DiaoYuLogListWidget(QWidget *parent = nullptr);
    ~DiaoYuLogListWidget() override;

    const LogPageTools::Paging &paging() const { return m_paging; }
    QList<DiaoYuLogList_Model::ItemData> records() const { return m_records; }
    QList<DiaoYuLogsListItemView *> rowViews() const;
    AddDiaoYuHouseTypeChooseWidget *typeChooser() const { return m_typeChooser; }

public slots:
    void lastPage();
    void nextPage();
    void searchData();
    void chooseDateRange();
    void chooseBumenRange();
    void downloadData();
    void dealDataList(QJsonValue value);
    void showListView();
    void openHouseDetail(int itemid);
    void showMoreHistory(DiaoYuLogList_Model::ItemData data);
    void deleteHouse(DiaoYuLogList_Model::ItemData data);
    void editHouseDetail(int itemid);
    void addHouse(int type);

private:
    void showTypeChooser();
    void sendDelete(qint64 houseId);
    // Context handed to the house-book module: reaches this page only while
    // it is alive.
    void *callbackContext();
    static void houseSaved(void *context);

    Ui::DiaoYuLogListWidget *ui;
    LogPageTools::Paging m_paging;
    QString m_startDate;
    QString m_endDate;
    QVariantMap m_fished;
    QList<DiaoYuLogList_Model::ItemData> m_records;
    int m_serial = 0;
    QPointer<AddDiaoYuHouseTypeChooseWidget> m_typeChooser;
};
