/*
 * Builds the staff detail frame: a header strip with the photo, name, status badge, mobile number
 * and a password-reset button, above two pages, the basic-information tab and the archive tab. The
 * base tab drives the header: when its detail loads it emits backBaseMessage, which showHeader
 * uses to fill the labels and to hand the real user id to the archive tab, and its hideMsg signal
 * shows or hides the photo and the reset button. A password reset runs as a chain: confirm alert,
 * then the manager's own password check, then a POST whose reply is shown once in a tip.
 */
#include "PersonManagerStaffDetailMessageWidget.h"

#include "AcountPasswordCheckWidget.h"
#include "AlertWidget.h"
#include "Base_URL.h"
#include "CommonAddWidget.h"
#include "ImageShowLabel.h"
#include "PageRequest.h"
#include "PersonManagerStaffBaseMessageWidget.h"
#include "PersonManagerStaffFileMessageWidget.h"
#include "StaffDetailTools.h"
#include "StaffFormStyle.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// id goes to the base tab as the staff id; yongid goes to both tabs as the user id and may be 0
// until the detail supplies the real one.
PersonManagerStaffDetailMessageWidget::PersonManagerStaffDetailMessageWidget(int id, int yongid, QWidget *parent)
    : OrgDetailFrame({QStringLiteral("基本信息"), QStringLiteral("员工档案")}, parent), m_id(id)
{
    setObjectName(QStringLiteral("PersonManagerStaffDetailMessageWidget"));
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("widget_header"));
    header->setFixedHeight(110);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("QWidget#widget_header{background-color: rgb(246, 249, 252);"
                                         "border-bottom: 1px solid rgb(221, 221, 221);}"));
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(30, 15, 30, 15);
    h->setSpacing(16);
    label_photo = new ImageShowLabel(header);
    label_photo->setObjectName(QStringLiteral("label_photo"));
    label_photo->setFixedSize(72, 72);
    label_photo->setMode(1);
    label_photo->setStyleSheet(
        QStringLiteral("border: 1px solid rgb(221, 221, 221); border-radius: 4px; background: white;"));
    label_photo->showDefault();
    h->addWidget(label_photo);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto *nameRow = new QHBoxLayout;
    label_name = new QLabel(header);
    label_name->setObjectName(QStringLiteral("label_name"));
    // The labels take server text, so plain format shows any markup in a name or number literally
    // instead of rendering it.
    label_name->setTextFormat(Qt::PlainText);
    label_name->setStyleSheet(QStringLiteral("font: bold 16px \"微软雅黑\"; color: rgb(60, 60, 60);"));
    label_status = new QLabel(header);
    label_status->setObjectName(QStringLiteral("label_status"));
    label_status->setTextFormat(Qt::PlainText);
    // Stays hidden until showHeader receives a non-empty status name.
    label_status->hide();
    nameRow->addWidget(label_name);
    nameRow->addWidget(label_status);
    nameRow->addStretch();
    label_phone = new QLabel(header);
    label_phone->setObjectName(QStringLiteral("label_phone"));
    label_phone->setTextFormat(Qt::PlainText);
    label_phone->setStyleSheet(QStringLiteral("font: 13px \"微软雅黑\"; color: rgb(80, 80, 80);"));
    texts->addStretch();
    texts->addLayout(nameRow);
    texts->addWidget(label_phone);
    texts->addStretch();
    h->addLayout(texts, 1);
    pushButton_reset = new QPushButton(QStringLiteral("重置密码"), header);
    pushButton_reset->setObjectName(QStringLiteral("pushButton_reset"));
    pushButton_reset->setFixedSize(100, 32);
    pushButton_reset->setCursor(Qt::PointingHandCursor);
    pushButton_reset->setStyleSheet(StaffFormStyle::whiteButton(16, 13));
    // Hidden until the base tab's hideMsg reports hidePassword as false.
    pushButton_reset->hide();
    h->addWidget(pushButton_reset);
    headerArea()->addWidget(header);

    // Pages are added in the same order as the tab titles given to OrgDetailFrame: base first,
    // archive second.
    m_base = new PersonManagerStaffBaseMessageWidget(id, yongid, this);
    m_file = new PersonManagerStaffFileMessageWidget(yongid, this);
    stack()->addWidget(m_base);
    stack()->addWidget(m_file);

    connect(m_base, &PersonManagerStaffBaseMessageWidget::backBaseMessage, this,
            &PersonManagerStaffDetailMessageWidget::showHeader);
    connect(m_base, &PersonManagerStaffBaseMessageWidget::hideMsg, this, [this](bool hideImg, bool hidePassword) {
        label_photo->setVisible(!hideImg);
        pushButton_reset->setVisible(!hidePassword);
    });
    // The header name also follows the base tab's nameChange signal, separately from showHeader.
    connect(m_base, &PersonManagerStaffBaseMessageWidget::nameChange, label_name, &QLabel::setText);
    connect(m_base, &PersonManagerStaffBaseMessageWidget::headImage, label_photo, &ImageShowLabel::loadPicture);
    // Both tabs' closeWidget and refreshStaffList are forwarded to this frame's own signals, so
    // the opener only has to listen here.
    connect(m_base, &PersonManagerStaffBaseMessageWidget::closeWidget, this, &OrgDetailFrame::closeWidget);
    connect(m_base, &PersonManagerStaffBaseMessageWidget::refreshStaffList, this,
            &PersonManagerStaffDetailMessageWidget::refreshStaffList);
    connect(m_file, &OrgArchiveTabWidget::closeWidget, this, &OrgDetailFrame::closeWidget);
    connect(m_file, &OrgArchiveTabWidget::refreshStaffList, this,
            &PersonManagerStaffDetailMessageWidget::refreshStaffList);
    connect(pushButton_reset, &QPushButton::clicked, this, &PersonManagerStaffDetailMessageWidget::resetPassword);
    setCurrentIndex(1);
}

// joined true gives the blue background rgb(12, 147, 237); false gives the red rgb(240, 80, 70).
QString PersonManagerStaffDetailMessageWidget::statusStyle(bool joined)
{
    return QStringLiteral(
               "font: 12px \"微软雅黑\"; color: white; border-radius: 3px; padding: 2px 6px; background-color: %1;")
        .arg(joined ? QStringLiteral("rgb(12, 147, 237)") : QStringLiteral("rgb(240, 80, 70)"));
}

void PersonManagerStaffDetailMessageWidget::showMsg()
{
    show();
    raise();
}

void PersonManagerStaffDetailMessageWidget::showHeader(PersonManagerStaffMessageDetail_Model::DetailData detail)
{
    // resetPassword later reads the staff id and name from this copy, not from the labels.
    m_detail = detail;
    label_name->setText(detail.name);
    label_phone->setText(QStringLiteral("手机号码：%1").arg(detail.phone));
    label_status->setText(detail.statusname);
    label_status->setStyleSheet(statusStyle(detail.isJoined()));
    label_status->setVisible(!detail.statusname.isEmpty());
    // An empty photo path falls back to the default image instead of trying to load nothing.
    if (detail.headerphoto.isEmpty())
        label_photo->showDefault();
    else
        label_photo->loadPicture(detail.headerphoto);
    // The archive waits for the real user id when the opener had none.
    m_file->setOwnerId(detail.userid);
}

void PersonManagerStaffDetailMessageWidget::resetPassword()
{
    // Until a detail with a positive staffid has arrived, the click does nothing.
    if (m_detail.staffid <= 0)
        return;
    // No parent; the alert deletes itself when it closes.
    auto *alert = new AlertWidget(nullptr);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setSureButton(QStringLiteral("重置"));
    // The name is the server's text: shown as typed.
    alert->showMessage(
        PersonalFileMessage_Model::alertText(QStringLiteral("您确定要重置<%1>的登录密码吗？").arg(m_detail.name)),
        AlertWidget::Warning, AlertWidget::SureCancel);
    // Captured by value, so a later showHeader cannot change which staff this confirm chain
    // resets.
    const int staffid = m_detail.staffid;
    connect(alert, &AlertWidget::sureClick, this, [this, staffid](bool) {
        // The manager confirms with his own password before a password changes.
        auto *check = new AcountPasswordCheckWidget(nullptr);
        // The user may close the check frame before succeeding; the QPointer then turns null and
        // the close below is skipped.
        QPointer<CommonAddWidget> frame =
            StaffDetailTools::openFrame(this, QStringLiteral("验证登录密码"), 400, 300, check);
        connect(check, &AcountPasswordCheckWidget::checkSuccess, this, [this, frame, staffid] {
            if (frame)
                frame->closeWidget();
            // The request is sent only after the password check has succeeded.
            sendResetPassword(staffid);
        });
    });
}

void PersonManagerStaffDetailMessageWidget::sendResetPassword(int staffid)
{
    auto *request = PageRequest::create(
        this,
        [](const QJsonValue &v) {
            // Shown once; the page keeps no copy of it.
            AlertWidget::tip(QStringLiteral("重置密码成功，新密码：%1").arg(v.toString()));
        },
        PageRequest::dark(this));
    // The reply holds the password: the request object goes once it is shown.
    connect(request, &NetRequestObjecet::loadFinish, request, &QObject::deleteLater);
    // Form-encoded body, for example "staffid=42" for staff 42.
    request->requestBody(Base_URL::workcenter_resetpassword(), QStringLiteral("staffid=%1").arg(staffid).toUtf8(),
                         NetRequestObjecet::Post);
}
