#pragma once

#include "HomePageDateChooseWidget.h"
#include "LogList_Model.h"
#include "LogPageTools.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

namespace Ui {
class LogListWidget;
}
class LogListItemView;
class QProgressIndicator;

// The company's operation log: twenty records a page, filtered by date
// section, operator and operation type; an item link opens its house,
// customer or contract. Fishermen also get the button to the fishing log.
class LogListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LogListWidget(QWidget *parent = nullptr);
    ~LogListWidget() override;

    const LogPageTools::Paging &paging() const { return m_paging; }
    QList<LogList_Model::ItemData> records() const { return m_records; }
    QList<LogListItemView *> rowViews() const;
    QVariantMap chosenOperator() const { return m_operator; }

    // Writes every record of the current filters (all pages) to an .xlsx
    // file; the export button asks for the file first.
    void exportTo(const QString &fileName);
    // Records one export takes at most.
    static constexpr int ExportLimit = 100000;

signals:
    void showSelfDiaoYuLogs();
    // After an export ended: ok, and the file written (empty on failure).
    void exportFinished(bool ok, QString fileName);

public slots:
    void lastPage();
    void nextPage();
    void searchData();
    void chooseDateRange();
    void chooseBumenRange();
    void downloadHouseBookSet();
    void dealHouseBookSet(QJsonValue value);
    void downloadData();
    void dealDataList(QJsonValue value);
    void showListView();
    void clickItemDetail(LogList_Model::ItemData data);
    void openHouseDetail(int itemid);
    void showCustomerDetail(int id, int type);
    void openContractDetail(int type, int id);

private:
    QVariantMap filterParams() const;
    void exportExcel();
    void exportPage(int page);
    void finishExport(bool ok, const QString &message);

    Ui::LogListWidget *ui;
    LogPageTools::Paging m_paging;
    QString m_startDate;
    QString m_endDate;
    QVariantMap m_operator;
    QList<LogList_Model::ItemData> m_records;
    // Serial of the list request whose reply the page waits for; older
    // replies are dropped.
    int m_serial = 0;

    struct Export
    {
        int serial = 0;
        QString fileName;
        QVariantMap filters;
        QList<LogList_Model::ItemData> rows;
        qint64 total = -1;
        QPointer<QProgressIndicator> overlay;
    } m_export;
};
