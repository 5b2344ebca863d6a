/*
 * Renders one archive group as a titled block with an edit button and a three-column grid of
 * "name：value" labels, and keeps a plain-text copy of each line in m_lines. Combination groups
 * show their records' items after the group's own items. Photo fields become rich-text links;
 * linkClick splits the field's value into picture URLs and either opens a viewer frame or
 * downloads every picture into a chosen folder. The edit button only re-emits editItem for the
 * owner to handle.
 */
#include "PersonManagerStaffFileItemView.h"

#include "AlertWidget.h"
#include "CommonAddWidget.h"
#include "NetRequestObjecet.h"
#include "PhotoShowWidget.h"
#include "StaffDetailTools.h"
#include "StaffFormStyle.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only these two field types get view and download links; every other type is shown as plain text.
bool isPhoto(const QString &type)
{
    return type == QLatin1String("DDPhotoField") || type == QLatin1String("MDPhotoField");
}

} // namespace

PersonManagerStaffFileItemView::PersonManagerStaffFileItemView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PersonManagerStaffFileItemView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#PersonManagerStaffFileItemView{background-color: white;"
                                 "border-bottom: 1px solid rgb(221, 221, 221);}"));
}

void PersonManagerStaffFileItemView::setGroup(const PersonalFileMessage_Model::GroupData &group, bool editable)
{
    m_group = group;
    m_lines.clear();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(30, 14, 30, 18);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(group.name, this);
    title->setObjectName(QStringLiteral("label_title"));
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font: bold 15px \"微软雅黑\"; color: rgb(60, 60, 60);"
                                        "border-left: 3px solid rgb(12, 147, 237); padding-left: 8px;"));
    m_edit = new QPushButton(QStringLiteral("编辑"), this);
    m_edit->setObjectName(QStringLiteral("pushButton_edit"));
    m_edit->setFixedSize(60, 26);
    m_edit->setCursor(Qt::PointingHandCursor);
    m_edit->setStyleSheet(StaffFormStyle::whiteButton(4, 13));
    // The button is built even when not editable, just hidden, so editButton() is non-null after
    // setGroup.
    m_edit->setVisible(editable);
    top->addWidget(title);
    top->addStretch();
    top->addWidget(m_edit);
    v->addLayout(top);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(40);
    grid->setVerticalSpacing(10);
    v->addLayout(grid);
    QList<PersonalFileMessage_Model::ItemData> items = group.items;
    // For a combination group the records follow the items, e.g. 2 items and 3 records give 5
    // lines.
    if (group.combination) {
        for (const auto &record : group.records)
            items << record;
    }
    int i = 0;
    for (const auto &item : qAsConst(items)) {
        auto *line = new QLabel(this);
        line->setStyleSheet(QStringLiteral("font: 13px \"微软雅黑\"; color: rgb(80, 80, 80);"));
        line->setMinimumWidth(200);
        // Escaped only for the rich-text photo lines, where HTML would be rendered; plain lines
        // use the raw name.
        const QString label = item.fieldName.toHtmlEscaped();
        if (isPhoto(item.fieldType)) {
            // The plain-text copy of a photo line is just the name and colon, without the link
            // words.
            m_lines << QStringLiteral("%1：").arg(item.fieldName);
            // With no pictures the line gets no links, so the UI offers no click on an empty list.
            const bool none = PersonalFileMessage_Model::splitPictures(item.value).isEmpty();
            line->setTextFormat(Qt::RichText);
            line->setText(
                none ? QStringLiteral("%1：").arg(label)
                     : QStringLiteral("%1：<a href=\"see\" style=\"color:rgb(12,147,237)\">点击查看</a>&nbsp;&nbsp;"
                                      "<a href=\"download\" style=\"color:rgb(12,147,237)\">下载</a>")
                           .arg(label));
            // The item is captured by value, so the links act on the value the group had when it
            // was built.
            connect(line, &QLabel::linkActivated, this, [this, item](const QString &link) { linkClick(item, link); });
        } else {
            const QString value = PersonalFileMessage_Model::displayText(item);
            m_lines << QStringLiteral("%1：%2").arg(item.fieldName, value);
            line->setTextFormat(Qt::PlainText);
            line->setText(QStringLiteral("%1：%2").arg(item.fieldName, value));
        }
        // Three columns per row: the fifth line (i = 4) lands at row 1, column 1.
        grid->addWidget(line, i / 3, i % 3);
        ++i;
    }
    connect(m_edit, &QPushButton::clicked, this, &PersonManagerStaffFileItemView::editItem);
}

void PersonManagerStaffFileItemView::linkClick(PersonalFileMessage_Model::ItemData item, QString link)
{
    const QStringList photos = PersonalFileMessage_Model::splitPictures(item.value);
    // Re-checked here as well, since the slot is public and can be called with any item.
    if (photos.isEmpty())
        return;
    if (link == QLatin1String("see")) {
        auto *show = new PhotoShowWidget(nullptr);
        // The viewer opens on the first picture.
        show->setPhotos(photos, 0);
        StaffDetailTools::openFrame(this, item.fieldName, 800, 600, show);
        return;
    }
    if (link != QLatin1String("download"))
        return;
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("存储位置"));
    // Cancelling the folder dialog returns an empty path, so nothing is downloaded.
    if (folder.isEmpty())
        return;
    // One request per picture URL, each deleting itself once it reports loadFinish.
    for (const QString &url : photos) {
        auto *request = new NetRequestObjecet(this);
        connect(request, &NetRequestObjecet::loadFinish, request, &QObject::deleteLater);
        request->downloadFile(folder, url);
    }
}
