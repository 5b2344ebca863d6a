/*
 * Fills one row of the fishing log from an ItemData and turns its clicks into signals. The
 * constructor styles the row, chooses which labels show server text plainly and which show links,
 * and wires the two links and two buttons to the signals. setItemData then keeps a copy of the
 * data, returned by itemData(), and writes every label from it.
 */
#include "DiaoYuLogsListItemView.h"

#include "ui_DiaoYuLogsListItemView.h"

namespace {
// Shared by the house link and the "more" link so both look alike.
const char *kLinkStyle = "color:rgb(12,137,243);text-decoration:underline;";
}

DiaoYuLogsListItemView::DiaoYuLogsListItemView(QWidget *parent) : QWidget(parent), ui(new Ui::DiaoYuLogsListItemView)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("DiaoYuLogsListItemView"));
    setStyleSheet(QStringLiteral(
        "#DiaoYuLogsListItemView{background:white;border-bottom:1px solid rgb(211,211,211);}"
        "QLabel{color:rgb(40,40,40);font:14px \"微软雅黑\";}"
        "#label_diaoyu_people,#label_diaoyu_majia{color:rgb(120,120,120);font:13px \"微软雅黑\";}"
        "#pushButton_edit{border:1px solid rgb(12,147,237);border-radius:4px;color:rgb(12,147,237);background:white;"
        "font:13px \"微软雅黑\";}"
        "#pushButton_delete{border:1px solid rgb(240,80,80);border-radius:4px;color:rgb(240,80,80);background:white;"
        "font:13px \"微软雅黑\";}"));
    // Server text in these labels is shown as plain text, so any markup in it appears literally.
    for (QLabel *l : {ui->label_time, ui->label_diaoyu_duixiang, ui->label_diaoyu_people, ui->label_diaoyu_majia})
        l->setTextFormat(Qt::PlainText);
    // Only these two labels carry links; LinksAccessibleByMouse is what lets a click emit
    // linkActivated.
    for (QLabel *l : {ui->label_house, ui->label_history}) {
        l->setTextFormat(Qt::RichText);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    }
    ui->pushButton_edit->setCursor(Qt::PointingHandCursor);
    ui->pushButton_delete->setCursor(Qt::PointingHandCursor);
    // The href is not checked, so any link in the label emits the signal.
    connect(ui->label_house, &QLabel::linkActivated, this, [this] { emit watchHouseDetail(); });
    connect(ui->label_history, &QLabel::linkActivated, this, [this] { emit watchMoreHistory(); });
    connect(ui->pushButton_edit, &QPushButton::clicked, this, [this] { emit editHouse(); });
    connect(ui->pushButton_delete, &QPushButton::clicked, this, [this] { emit deleteHouse(); });
}

DiaoYuLogsListItemView::~DiaoYuLogsListItemView()
{
    delete ui;
}

void DiaoYuLogsListItemView::setItemData(const DiaoYuLogList_Model::ItemData &data)
{
    m_data = data;
    ui->label_time->setText(data.time);
    ui->label_diaoyu_duixiang->setText(QStringLiteral("被钓人：%1").arg(DiaoYuLogList_Model::fishedPeople(data)));
    ui->label_diaoyu_people->setText(QStringLiteral("钓鱼人：%1").arg(data.fisherman));
    ui->label_diaoyu_majia->setText(QStringLiteral("录入人：%1").arg(data.lururen));
    // Kind 2 is shown as rent and any other kind as sale. The title is HTML-escaped because this
    // label is rich text.
    ui->label_house->setText(QStringLiteral("<a href=\"house\" style=\"%1\">【%2】%3</a>")
                                 .arg(QString::fromLatin1(kLinkStyle),
                                      data.kind == 2 ? QStringLiteral("出租") : QStringLiteral("出售"),
                                      data.title.toHtmlEscaped()));
    // With no viewings the label gets the placeholder and no "more" link, so watchMoreHistory
    // cannot be emitted.
    if (data.fished.isEmpty()) {
        ui->label_history->setText(QStringLiteral("暂无查看记录"));
        return;
    }
    QStringList lines;
    // At most RowViewings lines are shown, each escaped. With five viewings and a RowViewings of
    // three, three lines appear and the link reads 更多记录(5), since it counts all of data.fished.
    for (int i = 0; i < data.fished.size() && i < DiaoYuLogList_Model::RowViewings; ++i)
        lines << DiaoYuLogList_Model::viewingText(data.fished.at(i)).toHtmlEscaped();
    lines << QStringLiteral("<a href=\"more\" style=\"%1\">更多记录(%2)</a>")
                 .arg(QString::fromLatin1(kLinkStyle))
                 .arg(data.fished.size());
    ui->label_history->setText(lines.join(QStringLiteral("<br/>")));
}
