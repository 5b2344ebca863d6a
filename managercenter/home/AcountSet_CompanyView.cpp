/*
 * Shows the company's record read-only. Two requests start at construction: one for the record's
 * fields and one for the verification state, and they may finish in either order because they fill
 * different labels. The record's values fill a fixed table of captions. Its two photo values are
 * split, filtered down to web addresses and laid out as thumbnail grids, on a worker thread when
 * they are long. A serial number drops replies from superseded loads, and the error overlay
 * appears only while no record has been shown. The edit button opens the edit form in a frame and
 * reloads the record after a save.
 */
#include "AcountSet_CompanyView.h"
#include "ui_AcountSet_CompanyView.h"

#include "Base_URL.h"
#include "CheckedNumber.h"
#include "CommonAddWidget.h"
#include "DataCenter.h"
#include "EditManagerMessageWidget.h"
#include "ImageShowLabel.h"
#include "LoadErrorView.h"
#include "NetRequestObjecet.h"
#include "OmitLabel.h"
#include "PageRequest.h"
#include "PhotoShowWidget.h"
#include "UserMessage_DataSqlTable.h"
#include "WorkerCall.h"

#include <QEvent>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>

namespace {
// Ties one record key to its caption format and, through a pointer to member of the generated UI
// class, to the label that shows it.
struct Caption
{
    const char *key;
    const char *text;
    QLabel *Ui::AcountSet_CompanyView::*label;
};

// Both the constructor and deal_companyData() walk this one table, so every entry needs a matching
// label member in the form or the code will not compile.
const Caption kCaptions[] = {
    {"companyname", "公司全称：%1", &Ui::AcountSet_CompanyView::label_companyname},
    {"sname", "公司简称：%1", &Ui::AcountSet_CompanyView::label_sname},
    {"cods", "统一社会信用代码：%1", &Ui::AcountSet_CompanyView::label_cods},
    {"faren", "法定代表人：%1", &Ui::AcountSet_CompanyView::label_faren},
    {"phone", "管理员帐号：%1", &Ui::AcountSet_CompanyView::label_phone},
    {"zhucezijin", "注册资金：%1", &Ui::AcountSet_CompanyView::label_zhucezijin},
    {"address", "公司地址：%1", &Ui::AcountSet_CompanyView::label_address},
    {"jingyingfanwei", "经营范围：%1", &Ui::AcountSet_CompanyView::label_jingyingfanwei},
    {"lianxiren", "联系人：%1", &Ui::AcountSet_CompanyView::label_lianxiren},
    {"fuwudianhua", "服务电话：%1", &Ui::AcountSet_CompanyView::label_fuwudianhua},
    {"gongsileixing", "公司类型：%1", &Ui::AcountSet_CompanyView::label_gongsileixing},
    {"jingyingmoshi", "经营模式：%1", &Ui::AcountSet_CompanyView::label_jingyingmoshi},
};
} // namespace

AcountSet_CompanyView::AcountSet_CompanyView(QWidget *parent) : QWidget(parent), ui(new Ui::AcountSet_CompanyView)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    ui->label_state->hide();
    ui->label_reason->hide();
    // Each caption starts with an empty value, such as "公司全称：", until data arrives.
    for (const Caption &c : kCaptions)
        (ui->*(c.label))->setText(QString::fromUtf8(c.text).arg(QString()));
    connect(ui->pushButton_edit, &QPushButton::clicked, this, &AcountSet_CompanyView::deal_EditWidget);

    download_companyData();
    downloadCompanyHeyan();
}

AcountSet_CompanyView::~AcountSet_CompanyView()
{
    delete ui;
}

// Any state outside 1 to 3, including negative values, falls back to "未认证".
QString AcountSet_CompanyView::stateText(int state)
{
    switch (state) {
    case 1:
        return QStringLiteral("待审核");
    case 2:
        return QStringLiteral("已认证");
    case 3:
        return QStringLiteral("被驳回");
    default:
        return QStringLiteral("未认证");
    }
}

QString AcountSet_CompanyView::stateStyle(int state)
{
    QString colour;
    switch (state) {
    case 1:
        colour = QStringLiteral("rgb(229,153,0)");
        break;
    case 2:
        colour = QStringLiteral("rgb(0,152,0)");
        break;
    case 3:
        colour = QStringLiteral("rgb(255,0,0)");
        break;
    default:
        colour = QStringLiteral("rgb(80,80,80)");
        break;
    }
    // The colour fills both %1 places, so the text and the border always match.
    return QStringLiteral("font: 11px \"微软雅黑\";color:%1;border:1px solid %1;border-radius:3px;padding:0px 4px;")
        .arg(colour);
}

QString AcountSet_CompanyView::valueText(const QVariant &value)
{
    if (value.type() == QVariant::Double) {
        // A whole number shows without a fraction; anything out of the
        // 64-bit range (1e308) is never cast.
        qint64 whole = 0;
        if (checked::toInt64(value, &whole))
            return QString::number(whole);
        // A value that fails the whole-number check prints in 'g' format with up to 12 significant
        // digits, which drops trailing zeros.
        return QString::number(value.toDouble(), 'g', 12);
    }
    // Strings, booleans and other types use QVariant's own text conversion; a missing key gives an
    // empty text.
    return value.toString();
}

QStringList AcountSet_CompanyView::webPhotos(const QStringList &photos, int *refused)
{
    QStringList out;
    int bad = 0;
    for (const QString &p : photos) {
        if (ImageShowLabel::isWebLocation(p))
            out << p;
        else
            ++bad;
    }
    // refused may be null when the caller only wants the list.
    if (refused)
        *refused = bad;
    return out;
}

QStringList AcountSet_CompanyView::photoList(const QVariant &value)
{
    QStringList out;
    // Array form: for each element, an object contributes its "url" field and any other value is
    // converted to text; blank entries are dropped and the rest are trimmed.
    if (value.type() == QVariant::List) {
        for (const QVariant &v : value.toList()) {
            const QString s =
                v.type() == QVariant::Map ? v.toMap().value(QStringLiteral("url")).toString() : v.toString();
            if (!s.trimmed().isEmpty())
                out << s.trimmed();
        }
        return out;
    }
    // Text form: " a.jpg , ,b.jpg" splits into [" a.jpg ", " ", "b.jpg"], and trimming turns that
    // into ["a.jpg", "b.jpg"], because the entry of spaces becomes empty and is dropped.
    const QString text = value.toString();
    for (const QStringRef &s : text.splitRef(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringRef t = s.trimmed();
        if (!t.isEmpty())
            out << t.toString();
    }
    return out;
}

AcountSet_CompanyView::PhotoLists AcountSet_CompanyView::readPhotoLists(const QVariant &licence,
                                                                        const QVariant &qualification)
{
    PhotoLists lists;
    // Index 0 always holds the licence and index 1 the qualification, matching m_refused and the
    // edit form's photo arrays.
    lists.web[0] = webPhotos(photoList(licence), &lists.refused[0]);
    lists.web[1] = webPhotos(photoList(qualification), &lists.refused[1]);
    return lists;
}

void AcountSet_CompanyView::readPhotoListsThen(QObject *context, const QVariant &licence, const QVariant &qualification,
                                               const std::function<void(const PhotoLists &)> &done)
{
    // The length is only an estimate: an array counts 64 characters per element without reading
    // the elements, and a text counts its characters.
    auto length = [](const QVariant &v) {
        return v.type() == QVariant::List ? v.toList().size() * 64 : v.toString().size();
    };
    // Example: a 20,000-character text plus a 500-element array gives 20,000 + 32,000 = 52,000,
    // which is under 65,536, so done runs before this call returns.
    if (length(licence) + length(qualification) <= kSyncPhotoText) {
        done(readPhotoLists(licence, qualification));
        return;
    }
    // Tens of thousands of addresses take a while to split and check.
    runOffThread<PhotoLists>(
        context, [licence, qualification] { return readPhotoLists(licence, qualification); }, done);
}

QString AcountSet_CompanyView::captionText(const QString &key) const
{
    // A linear search over the caption table; an unknown key returns an empty text.
    for (const Caption &c : kCaptions) {
        if (key == QLatin1String(c.key))
            return (ui->*(c.label))->text();
    }
    return QString();
}

QString AcountSet_CompanyView::stateTagText() const
{
    return ui->label_state->text();
}

QString AcountSet_CompanyView::stateTagStyle() const
{
    return ui->label_state->styleSheet();
}

bool AcountSet_CompanyView::isReasonShown() const
{
    return !ui->label_reason->isHidden();
}

QString AcountSet_CompanyView::reasonText() const
{
    return ui->label_reason->text();
}

void AcountSet_CompanyView::download_companyData()
{
    // Each load takes a new serial, and its callbacks compare it with m_loadSerial, so a reply
    // from an earlier, superseded load is ignored.
    const int serial = ++m_loadSerial;
    NetRequestObjecet *request = PageRequest::create(static_cast<QObject *>(this), PageRequest::dark(this));
    connect(request, &NetRequestObjecet::loadSuccess, this, [this, serial](const QJsonValue &v) {
        if (serial == m_loadSerial)
            deal_companyData(v);
    });
    connect(request, &NetRequestObjecet::loadFail, this, [this, serial](int code, const QString &message) {
        // A refresh that fails keeps the record shown; without one the
        // empty captions would pass for the company's data.
        if (serial == m_loadSerial && m_companyData.isEmpty())
            showLoadError(LoadErrorView::messageFor(code, message));
    });
    // The record request is sent with an empty body.
    request->requestBody(Base_URL::workcenter_companyInfo(), QByteArray(), NetRequestObjecet::Post);
}

void AcountSet_CompanyView::showLoadError(const QString &message)
{
    // reload is wired to both loads, so a retry refreshes the state tag as well as the record;
    // UniqueConnection stops a second error on the same overlay from connecting each load twice.
    LoadErrorView *error = LoadErrorView::showOver(this, message);
    connect(error, &LoadErrorView::reload, this, &AcountSet_CompanyView::download_companyData, Qt::UniqueConnection);
    connect(error, &LoadErrorView::reload, this, &AcountSet_CompanyView::downloadCompanyHeyan, Qt::UniqueConnection);
}

QString AcountSet_CompanyView::loadErrorText() const
{
    // The overlay only counts while it is visible; a hidden one left from an earlier error reads
    // as no error.
    LoadErrorView *error = LoadErrorView::find(const_cast<AcountSet_CompanyView *>(this));
    return error && !error->isHidden() ? error->message() : QString();
}

void AcountSet_CompanyView::deal_companyData(QJsonValue resultValue)
{
    // A non-object or an empty object counts as bad data, but, like a failed request, it only
    // shows the error while nothing has been loaded yet.
    if (!resultValue.isObject() || resultValue.toObject().isEmpty()) {
        if (m_companyData.isEmpty())
            showLoadError(LoadErrorView::badDataText());
        return;
    }
    LoadErrorView::hideOver(this);
    // m_companyData is only replaced by a usable reply, which is what keeps an earlier record on
    // screen through later bad replies.
    m_companyData = resultValue.toObject().toVariantMap();
    for (const Caption &c : kCaptions) {
        const QString value = valueText(m_companyData.value(QLatin1String(c.key)));
        QLabel *label = ui->*(c.label);
        // The label cuts values longer than kCaptionLength; the tool tip then carries the value up
        // to 4000 characters, and shorter values get no tool tip.
        label->setText(QString::fromUtf8(c.text).arg(OmitLabel::cut(value, kCaptionLength)));
        label->setToolTip(value.size() > kCaptionLength ? OmitLabel::cut(value, 4000) : QString());
    }
    // Captured so that photo lists finishing after a newer load has started are thrown away.
    const int serial = m_loadSerial;
    readPhotoListsThen(this, m_companyData.value(QStringLiteral("yingyezhizhaotu")),
                       m_companyData.value(QStringLiteral("zizhitu")), [this, serial](const PhotoLists &lists) {
                           if (serial != m_loadSerial)
                               return;
                           m_licence = lists.web[0];
                           m_qualification = lists.web[1];
                           m_refused[0] = lists.refused[0];
                           m_refused[1] = lists.refused[1];
                           showPhotos();
                       });
}

void AcountSet_CompanyView::downloadCompanyHeyan()
{
    QVariantMap params;
    params.insert(QStringLiteral("companyid"), DataCenter::CompanyID);
    PageRequest::create(this, &AcountSet_CompanyView::dealCompanyHeyanData)
        ->request(Base_URL::House_getCompanyQualifications(), params, NetRequestObjecet::Post, NetRequestObjecet::Form);
}

void AcountSet_CompanyView::dealCompanyHeyanData(QJsonValue value)
{
    if (!value.isObject())
        return;
    const QJsonObject o = value.toObject();
    // Any state outside 0 to 3 is forced to 0, so the tag shows "未认证" rather than a state the
    // style table does not know.
    m_state = checked::intOr(o.value(QStringLiteral("state")), 0);
    if (m_state < 0 || m_state > 3)
        m_state = 0;
    ui->label_state->setText(stateText(m_state));
    ui->label_state->setStyleSheet(stateStyle(m_state));
    ui->label_state->show();
    // Only a rejected state (3) shows its reason; every other state hides a reason left over from
    // an earlier reply.
    if (m_state == 3) {
        ui->label_reason->setText(
            QStringLiteral("驳回原因：%1")
                .arg(OmitLabel::cut(o.value(QStringLiteral("cause")).toString(), kCaptionLength)));
        ui->label_reason->show();
    } else {
        ui->label_reason->hide();
    }
}

void AcountSet_CompanyView::showPhotos()
{
    fillStrip(ui->widget_licence_layout, m_licence, m_refused[0]);
    fillStrip(ui->widget_qualification_layout, m_qualification, m_refused[1]);
}

void AcountSet_CompanyView::fillStrip(QHBoxLayout *layout, const QStringList &photos, int refused)
{
    // Empties the strip on every call: its widgets are removed through deleteLater, while their
    // layout items are deleted at once.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    QWidget *strip = layout->parentWidget();
    if (photos.isEmpty()) {
        // When a strip has no web photos, it shows "图片地址无效" if some entries were refused and "暂无"
        // otherwise.
        auto *none = new QLabel(refused ? QStringLiteral("图片地址无效") : QStringLiteral("暂无"), strip);
        none->setObjectName(QStringLiteral("label_nophoto"));
        none->setStyleSheet(QStringLiteral("color: rgb(160, 160, 160);"));
        layout->addWidget(none);
        layout->addStretch();
        return;
    }
    // Rows of thumbnails, at most kMaxShownPhotos of them; the viewer still
    // walks through every photo.
    auto *grid = new QWidget(strip);
    grid->setObjectName(QStringLiteral("photo_grid"));
    // One style sheet for all thumbnails instead of one each.
    grid->setStyleSheet(
        QStringLiteral("#photo_thumb{border: 1px solid rgb(221, 221, 221); background-color: rgb(248, 248, 248);}"
                       "QLabel#label_more_photos{color: rgb(12, 147, 237);}"));
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(10);
    // With 60 photos and kMaxShownPhotos of 50, thumbnails 0 to 49 fill rows of kPhotosPerRow (4),
    // so photo 49 sits at row 12, column 1.
    const int shown = qMin(photos.size(), kMaxShownPhotos);
    for (int i = 0; i < shown; ++i) {
        auto *thumb = new ImageShowLabel(grid);
        thumb->setFixedSize(128, 90);
        thumb->setMode(1);
        thumb->setLazy(true);
        thumb->setCursor(Qt::PointingHandCursor);
        thumb->setObjectName(QStringLiteral("photo_thumb"));
        thumb->loadUrl(photos.at(i));
        // The lambda captures the whole list by value, so the viewer gets every photo, starting at
        // the one clicked.
        connect(thumb, &ImageShowLabel::clickLabel, this, [this, photos, i] { openViewer(photos, i); });
        cells->addWidget(thumb, i / kPhotosPerRow, i % kPhotosPerRow);
    }
    // hidden counts the photos left out of the thumbnails plus the refused ones; for example, 60
    // web photos and 2 refused give 10 + 2 = 12, stored on the label as "hiddenCount".
    const int hidden = photos.size() - shown + refused;
    if (photos.size() > shown || refused) {
        QStringList parts;
        if (photos.size() > shown)
            parts << QStringLiteral("还有%1张").arg(photos.size() - shown);
        if (refused)
            parts << QStringLiteral("%1张图片地址无效").arg(refused);
        // The note takes the next free cell after the last thumbnail; with 50 shown, it lands at
        // row 12, column 2.
        auto *more = new QLabel(parts.join(QStringLiteral("，")), grid);
        more->setObjectName(QStringLiteral("label_more_photos"));
        more->setCursor(Qt::PointingHandCursor);
        more->setProperty("hiddenCount", hidden);
        cells->addWidget(more, shown / kPhotosPerRow, shown % kPhotosPerRow, Qt::AlignCenter);
        // Only a label counting unshown photos opens the viewer, at the first unshown index; a
        // label that lists only refused entries stays inert.
        if (photos.size() > shown) {
            more->installEventFilter(this);
            more->setProperty("openAt", shown);
            more->setProperty("photos", photos);
        }
    }
    layout->addWidget(grid);
    layout->addStretch();
}

bool AcountSet_CompanyView::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only reacts to objects that carry a "photos" property, which only those labels
    // get; every other event passes on.
    if (event->type() == QEvent::MouseButtonPress && watched->property("photos").isValid()) {
        openViewer(watched->property("photos").toStringList(), watched->property("openAt").toInt());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AcountSet_CompanyView::openViewer(const QStringList &photos, int index)
{
    // The viewer has no parent and WA_DeleteOnClose set, so it is a separate window that is freed
    // when it closes.
    auto *viewer = new PhotoShowWidget(nullptr);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    viewer->setWindowModality(Qt::ApplicationModal);
    viewer->setPhotos(photos, index);
    // The viewer is centred on this widget's top-level window, in global coordinates.
    if (QWidget *top = window()) {
        const QPoint c = top->mapToGlobal(top->rect().center());
        viewer->move(c.x() - viewer->width() / 2, c.y() - viewer->height() / 2);
    }
    viewer->show();
}

void AcountSet_CompanyView::deal_EditWidget()
{
    // The editor is created without a parent and handed to the frame through setContentWidget.
    auto *editor = new EditManagerMessageWidget(nullptr);
    // The QPointer becomes null if the frame is destroyed before editSuccess arrives, in which
    // case the close call is skipped.
    QPointer<CommonAddWidget> frame = new CommonAddWidget(this, QStringLiteral("main"), true);
    frame->resizeContent(600, 600);
    frame->setTitleAndShade(QStringLiteral("修改公司信息"), nullptr, QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, editor);
    frame->show();
    connect(editor, &EditManagerMessageWidget::editSuccess, this, [this, frame] {
        if (frame)
            frame->closeWidget();
        // A temporary UserMessage_DataSqlTable refreshes the cached user data and deletes itself
        // once allLoadFinish fires.
        auto *user = new UserMessage_DataSqlTable(nullptr);
        connect(user, &UserMessage_DataSqlTable::allLoadFinish, user, &QObject::deleteLater);
        user->updataSqlData(5);
        download_companyData();
    });
}
