/*
 * Shows one job record. setData keeps the whole map and fills the name, cut to 40 characters, and
 * the description from "contents", cut to 300. The edit and delete buttons emit the map held at
 * the moment of the click.
 */
#include "AcountSet_JobListView.h"
#include "ui_AcountSet_JobListView.h"

AcountSet_JobListView::AcountSet_JobListView(QWidget *parent) : QWidget(parent), ui(new Ui::AcountSet_JobListView)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    connect(ui->pushButton_auth, &QPushButton::clicked, this, &AcountSet_JobListView::editJobAuth);
    connect(ui->pushButton_edit, &QPushButton::clicked, this, [this] { emit editJob(m_data); });
    connect(ui->pushButton_delete, &QPushButton::clicked, this, [this] { emit deleteJob(m_data); });
}

AcountSet_JobListView::~AcountSet_JobListView()
{
    delete ui;
}

void AcountSet_JobListView::setData(const QVariantMap &map)
{
    m_data = map;
    const QString name = map.value(QStringLiteral("name")).toString();
    ui->label_name->setText(name.left(40));
    // Names longer than 10 characters get their full text as an HTML-escaped tooltip.
    ui->label_name->setToolTip(name.size() > 10 ? name.toHtmlEscaped() : QString());
    ui->label_contents->setText(map.value(QStringLiteral("contents")).toString().left(300));
}
