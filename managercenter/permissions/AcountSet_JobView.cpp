/*
 * Lists the company's jobs from the local cache. refresh starts a cache download of type 4; on
 * success, finshData_jobList passes only type 4 on to rebuildList, which reads the job list and
 * builds one row per job. Adding and editing open framed AcountSet_AddJobWidget forms that close
 * and refresh on success. Deleting asks first, then posts the id and refreshes.
 */
#include "AcountSet_JobView.h"
#include "ui_AcountSet_JobView.h"

#include "AcountSet_AddJobWidget.h"
#include "AcountSet_JobListView.h"
#include "AlertWidget.h"
#include "BaseMessage_SqlTable.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "CommonAddWidget.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"
#include "PermissionText.h"
#include "ScrollListWidget.h"

AcountSet_JobView::AcountSet_JobView(QWidget *parent) : QWidget(parent), ui(new Ui::AcountSet_JobView)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    ui->customListWidget->setMoreButtonVisible(false);
    connect(ui->addStoreBtn, &QPushButton::clicked, this, &AcountSet_JobView::addJob);
    refresh();
}

AcountSet_JobView::~AcountSet_JobView()
{
    delete ui;
}

ScrollListWidget *AcountSet_JobView::listWidget() const
{
    return ui->customListWidget;
}

QList<AcountSet_JobListView *> AcountSet_JobView::rows() const
{
    QList<AcountSet_JobListView *> out;
    for (QWidget *w : ui->customListWidget->items()) {
        if (auto *row = qobject_cast<AcountSet_JobListView *>(w))
            out << row;
    }
    return out;
}

void AcountSet_JobView::refresh()
{
    // Only the latest download rebuilds the list; an earlier one still
    // running is left to finish on its own.
    auto *table = new BaseMessage_SqlTable(this);
    m_refresh = table;
    connect(table, &BaseSqlObject::loadDataSuccess, this, [this, table](int type) {
        // m_refresh points at the newest table, so a reply from an older table is dropped.
        if (table == m_refresh.data())
            finshData_jobList(type);
    });
    // Each table deletes itself once all of its loading has finished.
    connect(table, &BaseSqlObject::allLoadFinish, table, &QObject::deleteLater);
    table->updataSqlData(4);
}

void AcountSet_JobView::finshData_jobList(int type)
{
    if (type != 4 || !ui)
        return;
    rebuildList();
}

void AcountSet_JobView::rebuildList()
{
    ui->customListWidget->clearItems();
    BaseMessage_SqlTable table;
    const QList<QVariantMap> jobs = table.jobList();
    for (int i = 0; i < jobs.size(); ++i) {
        auto *row = new AcountSet_JobListView(nullptr);
        ui->customListWidget->addItem(row);
        row->setData(jobs.at(i));
        // The row's position i is captured, so jobAuthSet reports the job's index in the list as
        // read in this rebuild.
        connect(row, &AcountSet_JobListView::editJobAuth, this, [this, i] { emit jobAuthSet(i); });
        connect(row, &AcountSet_JobListView::editJob, this, &AcountSet_JobView::editJob);
        connect(row, &AcountSet_JobListView::deleteJob, this, &AcountSet_JobView::deleteJob);
    }
    // An empty list shows the no-data page instead of rows.
    if (jobs.isEmpty())
        ui->customListWidget->showNoDataPage();
    else
        ui->customListWidget->showListPage();
}

void AcountSet_JobView::addJob()
{
    auto *form = new AcountSet_AddJobWidget(nullptr);
    // The frame is parented to this view with a 450 x 385 content area; the edit frame below is
    // wider, at 545.
    auto *frame = new CommonAddWidget(this, QStringLiteral("main"), true);
    frame->resizeContent(450, 385);
    frame->setTitleAndShade(QStringLiteral("添加职位"), nullptr, QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, form);
    // Only the add signal is handled here: the frame closes and the list reloads.
    connect(form, &AcountSet_AddJobWidget::addSuccess, this, [this, frame] {
        frame->closeWidget();
        refresh();
    });
    frame->show();
}

void AcountSet_JobView::editJob(QVariantMap map)
{
    const QString name = map.value(QStringLiteral("name")).toString();
    auto *form = new AcountSet_AddJobWidget(nullptr);
    // An id that cannot be read gives 0, and the form then adds a job rather than editing one.
    form->setData(name, map.value(QStringLiteral("describe")).toString(),
                  checked::intOr(map.value(QStringLiteral("id")), 0));
    auto *frame = new CommonAddWidget(this, QStringLiteral("main"), true);
    frame->resizeContent(545, 385);
    // The name in the title is cut to 20 characters.
    frame->setTitleAndShade(PermissionText::forAutoLabel(QStringLiteral("修改职位(%1)").arg(name.left(20))), nullptr,
                            QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, form);
    connect(form, &AcountSet_AddJobWidget::editSuccss, this, [this, frame] {
        frame->closeWidget();
        refresh();
    });
    frame->show();
}

void AcountSet_JobView::deleteJob(QVariantMap map)
{
    const int id = checked::intOr(map.value(QStringLiteral("id")), 0);
    // Without a positive id, nothing is asked and nothing is sent.
    if (id <= 0)
        return;
    auto *alert = new AlertWidget();
    alert->showMessage(QStringLiteral("您确定要删除该职位吗？删除前请更改所有该职位员工身份！"), AlertWidget::Tip,
                       AlertWidget::SureCancel);
    // The request goes out only after the user confirms, and the list reloads when it succeeds.
    connect(alert, &AlertWidget::sureClick, this, [this, id] {
        NetRequestObjecet *request = PageRequest::create(static_cast<QObject *>(this), PageRequest::none());
        connect(request, &NetRequestObjecet::loadSuccess, this, [this] { refresh(); });
        request->requestBody(Base_URL::workcenter_jobdelete(), QStringLiteral("id=%1").arg(id).toUtf8(), 0);
    });
}
