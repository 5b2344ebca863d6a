/*
 * Builds and saves one group of an archive. setData() fills a scroll list either with one
 * component per field or with repeatable record rows, and saveData() reads them back into a
 * request body. Collecting checks required fields and notes in m_targets where each picture
 * field's value sits in the body. Only if some picture is a local file does an upload run;
 * dealUploadPhotos() then writes the returned addresses into those positions before
 * realSubmitData() posts. m_busy and the disabled save button cover the whole exchange, and
 * endBusy() releases them and closes the waiting overlay. The four editor subclasses differ only
 * in the kind and the combination flag they pass to the constructor.
 */
#include "ArchiveEditWidget.h"

#include "AlertWidget.h"
#include "ArchiveComponents.h"
#include "Base_URL.h"
#include "CommonAddWidget.h"
#include "PageRequest.h"
#include "QProgressIndicator.h"
#include "StaffFileComponentCombinationItemView.h"
#include "StaffFileComponent_Photos.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using ItemData = PersonalFileMessage_Model::ItemData;
using Photo = PhotosUploadObject::PhotosModel;

ArchiveEditWidget::ArchiveEditWidget(ArchiveKind kind, bool combination, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_combination(combination)
{
    setObjectName(QStringLiteral("ArchiveEditWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#ArchiveEditWidget{background:white;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 16);
    outer->setSpacing(12);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea{border:0px;background:white;}"
                       "QScrollBar:vertical{width:4px;background:transparent;margin:0px;}"
                       "QScrollBar::handle:vertical{background:rgb(181,181,181);border-radius:2px;min-height:20px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"));
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("scrollContent"));
    content->setStyleSheet(QStringLiteral("#scrollContent{background:white;}"));
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 10, 10, 10);
    m_list->setSpacing(0);
    // The trailing stretch must stay the last item. buildPlain() and appendRow() insert at count()
    // - 1, just before it, so fields stack from the top and never spread out.
    m_list->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("pushButton_save"));
    m_save->setFixedSize(160, 36);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral("QPushButton{background-color:rgb(12,147,235);color:white;"
                                         "font:14px \"微软雅黑\";border:0px;border-radius:18px;}"
                                         "QPushButton:hover{background-color:rgb(10,130,215);}"
                                         "QPushButton:disabled{background-color:rgb(150,200,240);}"));
    outer->addWidget(m_save, 0, Qt::AlignHCenter);
    connect(m_save, &QPushButton::clicked, this, &ArchiveEditWidget::saveData);
}

void ArchiveEditWidget::setData(const PersonalFileMessage_Model::GroupData &group, int ownerId)
{
    m_groupId = group.groupId;
    m_groupName = group.name;
    m_ownerId = ownerId;
    // m_combination is fixed at construction, so a group must reach an editor built with the same
    // flag. create() ensures this by choosing the subclass from group.combination.
    if (m_combination) {
        // A group read without records still offers one blank record.
        QList<QList<ItemData>> records = group.records;
        if (records.isEmpty() && !group.items.isEmpty())
            records.append(group.items);
        buildRows(records);
    } else {
        buildPlain(group.items);
    }
}

void ArchiveEditWidget::buildPlain(const QList<ItemData> &items)
{
    // Old components are hidden before deleteLater() so they do not keep painting until deletion.
    // This makes a repeated setData() rebuild the form cleanly.
    for (QWidget *w : qAsConst(m_components)) {
        m_list->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    m_components.clear();
    for (const ItemData &item : items) {
        // Fields whose type create() does not know are skipped, so m_components can be shorter
        // than items. A skipped field never appears in the saved body.
        if (QWidget *c = ArchiveComponents::create(item, this)) {
            m_list->insertWidget(m_list->count() - 1, c);
            m_components.append(c);
        }
    }
}

void ArchiveEditWidget::buildRows(const QList<QList<ItemData>> &records)
{
    for (StaffFileComponentCombinationItemView *row : qAsConst(m_rows)) {
        m_list->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    // Only the first row gets the add button. Every row still gets a delete signal.
    for (int i = 0; i < records.size(); ++i)
        appendRow(records.at(i), i == 0);
}

StaffFileComponentCombinationItemView *ArchiveEditWidget::appendRow(const QList<ItemData> &record, bool first)
{
    auto *row = new StaffFileComponentCombinationItemView(this);
    // removeRow() checks the row against m_rows first, so a second delete from the same row does
    // nothing.
    connect(row, &StaffFileComponentCombinationItemView::deleteItem, this, [this, row] { removeRow(row); });
    // The add handler clones the record this row was built from, not its edited values.
    // addNewItem() clears every value anyway, so only the field layout carries over.
    connect(row, &StaffFileComponentCombinationItemView::addItem, this, [this, record] { addNewItem(record); });
    if (first)
        row->showAddButton();
    row->setItemData(record);
    m_list->insertWidget(m_list->count() - 1, row);
    m_rows.append(row);
    return row;
}

void ArchiveEditWidget::removeRow(StaffFileComponentCombinationItemView *row)
{
    if (!m_rows.removeOne(row))
        return;
    m_list->removeWidget(row);
    row->hide();
    row->deleteLater();
}

void ArchiveEditWidget::addNewItem(QList<ItemData> list)
{
    // list is taken by value, so clearing values here never touches the record held by the row's
    // lambda.
    for (ItemData &item : list)
        item.value.clear();
    appendRow(list, false);
}

QString ArchiveEditWidget::notePictures(const ItemData &item, const PictureTarget &target, QList<Photo> *photos)
{
    // Each picture field takes the next index in m_targets, and each of its pictures is tagged
    // with that index in photo.type so upload results can be grouped per field. Example: two
    // picture fields holding 2 and 1 pictures give targets 0 and 1 and photos typed 0, 0, 1.
    const QStringList pictures = PersonalFileMessage_Model::splitPictures(item.value);
    const int index = m_targets.size();
    m_targets.append(target);
    for (const QString &p : pictures) {
        Photo photo;
        photo.type = index;
        photo.title = item.fieldCode;
        photo.path = p;
        // Only paths that are not web addresses count as new. saveData() starts an upload only if
        // at least one picture is new.
        photo.isNew = !PhotosUploadObject::isWebAddress(p);
        photos->append(photo);
    }
    // Sent comma-joined, as the archive reader returns them.
    return pictures.join(QLatin1Char(','));
}

static bool isPicture(const ItemData &item)
{
    return item.fieldType == QLatin1String("DDPhotoField") || item.fieldType == QLatin1String("MDPhotoField");
}

bool ArchiveEditWidget::collectPlain(QVariantMap *body, QList<Photo> *photos)
{
    QVariantList custom;
    for (QWidget *c : qAsConst(m_components)) {
        ItemData item;
        // Components without a record or with an empty groupId are left out of the body without
        // any required-field check.
        if (!ArchiveComponents::dataOf(c, &item) || item.groupId.isEmpty())
            continue;
        // The first empty required field stops collecting with a warning and nothing is posted.
        // Any targets already noted stay in m_targets until saveData() clears them on the next
        // attempt.
        if (item.required == 1 && item.value.trimmed().isEmpty()) {
            AlertWidget::warn(
                PersonalFileMessage_Model::alertText(QStringLiteral("请填写（%1）信息").arg(item.fieldName)));
            return false;
        }
        QString value = item.value;
        PictureTarget target;
        target.fieldCode = item.fieldCode;
        // customIndex is read before this field is appended, so it equals the position the field's
        // entry will take in customFields.
        if (!item.systemFlag)
            target.customIndex = custom.size();
        if (isPicture(item))
            value = notePictures(item, target, photos);
        // System fields go into the body as top-level keys. Custom fields go into the customFields
        // list with their group, name and index.
        if (item.systemFlag) {
            body->insert(item.fieldCode, value);
        } else {
            custom.append(QVariantMap{{QStringLiteral("groupId"), item.groupId},
                                      {QStringLiteral("fieldCode"), item.fieldCode},
                                      {QStringLiteral("fieldName"), item.fieldName},
                                      {QStringLiteral("value"), value},
                                      {QStringLiteral("index"), item.index}});
        }
    }
    body->insert(QStringLiteral("customFields"), custom);
    return true;
}

bool ArchiveEditWidget::collectRows(QVariantMap *body, QList<Photo> *photos)
{
    QVariantList sections;
    for (int r = 0; r < m_rows.size(); ++r) {
        QVariantMap record;
        // Each row becomes one map keyed by fieldCode. A row with no usable components still adds
        // an empty map, so sections stays aligned with m_rows and PictureTarget.row indexes both.
        for (QWidget *c : m_rows.at(r)->components()) {
            ItemData item;
            if (!ArchiveComponents::dataOf(c, &item) || item.groupId.isEmpty())
                continue;
            if (item.required == 1 && item.value.trimmed().isEmpty()) {
                AlertWidget::warn(
                    PersonalFileMessage_Model::alertText(QStringLiteral("请填写（%1）信息").arg(item.fieldName)));
                return false;
            }
            QString value = item.value;
            if (isPicture(item)) {
                PictureTarget target;
                target.row = r;
                target.fieldCode = item.fieldCode;
                value = notePictures(item, target, photos);
            }
            record.insert(item.fieldCode, value);
        }
        sections.append(record);
    }
    body->insert(QStringLiteral("sections"), sections);
    // Only combination bodies carry groupId at the top level.
    body->insert(QStringLiteral("groupId"), m_groupId);
    return true;
}

void ArchiveEditWidget::saveData()
{
    // While an upload or post is running, further clicks are ignored.
    if (m_busy)
        return;
    // Only the system groups have a save endpoint; say so rather than
    // leaving the button dead.
    if (PersonalFileMessage_Model::saveUrl(m_kind, m_groupId).isEmpty()) {
        AlertWidget::warn(QStringLiteral("该分组暂不支持保存！"));
        return;
    }
    // m_targets must be emptied first, because notePictures() numbers targets from the list's
    // current size.
    m_targets.clear();
    QVariantMap body;
    QList<Photo> photos;
    if (!(m_combination ? collectRows(&body, &photos) : collectPlain(&body, &photos)))
        return;
    // The owner id goes under a key that depends on the archive kind.
    body.insert(PersonalFileMessage_Model::ownerKey(m_kind), m_ownerId);

    bool anyLocal = false;
    // If there are no pictures, or all of them are already web addresses, the upload is skipped
    // and the body is posted at once.
    for (const Photo &p : qAsConst(photos))
        anyLocal = anyLocal || p.isNew;
    if (!anyLocal) {
        realSubmitData(body);
        return;
    }
    m_busy = true;
    m_save->setEnabled(false);
    m_cover = WaitingOverlay::show(this, true, QStringLiteral("图片上传中..."));
    auto *uploader = new PhotosUploadObject(this);
    // body is captured by value, so the upload result patches its own copy of the collected body.
    connect(uploader, &PhotosUploadObject::photosUpFinish, this, [this, uploader, body](const QList<Photo> &list) {
        uploader->deleteLater();
        dealUploadPhotos(body, list);
    });
    uploader->upload(photos, Base_URL::app_upphoto(), {{QStringLiteral("type"), QStringLiteral("11")}});
}

void ArchiveEditWidget::dealUploadPhotos(QVariantMap map, QList<Photo> photos)
{
    // Keeps one address list per target, filled in the order the photos come back. Photos whose
    // type falls outside the targets are dropped.
    QVector<QStringList> addresses(m_targets.size());
    for (const Photo &p : qAsConst(photos)) {
        const QString address = p.address();
        // A picture that did not reach the server would be lost from the
        // archive: the save ends here and nothing is sent.
        if (address.isEmpty()) {
            endBusy();
            AlertWidget::error(QStringLiteral("图片上传失败，请重新保存！"));
            return;
        }
        if (p.type >= 0 && p.type < addresses.size())
            addresses[p.type].append(address);
    }
    for (int i = 0; i < m_targets.size(); ++i) {
        const PictureTarget &t = m_targets.at(i);
        const QString value = addresses.at(i).join(QLatin1Char(','));
        // A target is written back by the first location it has. A row means a combination record,
        // a customIndex means a custom entry's value, and otherwise it is a top-level system key.
        // A picture field left without pictures is still written, as an empty string. Example: a
        // target with row 1 and fieldCode "pic" sets sections[1]["pic"] to the comma-joined
        // addresses.
        if (t.row >= 0) {
            // QVariantMap::value() returns a copy, so the list is edited and inserted back into
            // map.
            QVariantList sections = map.value(QStringLiteral("sections")).toList();
            if (t.row < sections.size()) {
                QVariantMap record = sections.at(t.row).toMap();
                record.insert(t.fieldCode, value);
                sections[t.row] = record;
                map.insert(QStringLiteral("sections"), sections);
            }
        } else if (t.customIndex >= 0) {
            QVariantList custom = map.value(QStringLiteral("customFields")).toList();
            if (t.customIndex < custom.size()) {
                QVariantMap entry = custom.at(t.customIndex).toMap();
                entry.insert(QStringLiteral("value"), value);
                custom[t.customIndex] = entry;
                map.insert(QStringLiteral("customFields"), custom);
            }
        } else {
            map.insert(t.fieldCode, value);
        }
    }
    realSubmitData(map);
}

void ArchiveEditWidget::realSubmitData(QVariantMap map)
{
    const QString url = PersonalFileMessage_Model::saveUrl(m_kind, m_groupId);
    // This slot is public and can be called without saveData(). An empty URL then only clears the
    // busy state and posts nothing.
    if (url.isEmpty()) {
        endBusy();
        return;
    }
    m_busy = true;
    m_save->setEnabled(false);
    auto *request = new NetRequestObjecet(this);
    // After an upload, the overlay that is already showing is reused rather than opening a second
    // one.
    if (!m_cover)
        m_cover = WaitingOverlay::show(this, true, QString());
    connect(request, &NetRequestObjecet::loadSuccess, this, [this] { emit modifySuccess(); });
    // endBusy() hangs on loadFinish rather than on loadSuccess, so releasing the button does not
    // depend on the success handler.
    connect(request, &NetRequestObjecet::loadFinish, this, [this] { endBusy(); });
    // The last argument is true only for department archives.
    request->request(url, map, NetRequestObjecet::Post, NetRequestObjecet::Json,
                     m_kind == PersonalFileMessage_Model::DeptArchive);
}

void ArchiveEditWidget::endBusy()
{
    m_busy = false;
    m_save->setEnabled(true);
    // m_cover is a QPointer, so it is checked before closing in case the overlay is already gone.
    if (m_cover)
        WaitingOverlay::close(m_cover);
}

ArchiveEditWidget *ArchiveEditWidget::create(ArchiveKind kind, const PersonalFileMessage_Model::GroupData &group,
                                             int ownerId, QWidget *parent)
{
    ArchiveEditWidget *editor = nullptr;
    // The subclass follows the archive kind and the group's combination flag, so the form built by
    // setData() matches the group's shape.
    if (kind == PersonalFileMessage_Model::StaffArchive)
        editor = group.combination ? static_cast<ArchiveEditWidget *>(new StaffFileCombinationMessageEditWidget(parent))
                                   : new StaffFileMessageEditWidget(parent);
    else
        editor = group.combination ? static_cast<ArchiveEditWidget *>(new DeptFileCombinationMessageEditWidget(parent))
                                   : new DeptFileMessageEditWidget(parent);
    editor->setData(group, ownerId);
    return editor;
}

CommonAddWidget *ArchiveEditWidget::openDialog(ArchiveKind kind, const PersonalFileMessage_Model::GroupData &group,
                                               int ownerId, ArchiveEditWidget **editorOut)
{
    // The frame has no parent and is shown as a window of its own.
    auto *frame = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
    frame->resizeContent(500, group.combination ? 600 : 500);
    frame->setTitleAndShade(QStringLiteral("%1编辑").arg(group.name), nullptr, QColor(0, 0, 0, 30), 1, true);
    ArchiveEditWidget *editor = create(kind, group, ownerId, nullptr);
    frame->setContentWidget(0, editor);
    // The guard lets the success handler skip closing a frame that has already been destroyed.
    QPointer<CommonAddWidget> guard(frame);
    connect(editor, &ArchiveEditWidget::modifySuccess, frame, [guard] {
        if (guard)
            guard->closeWidget();
    });
    // editorOut is optional; it is filled only when the caller wants the editor, for example to
    // watch modifySuccess() itself.
    if (editorOut)
        *editorOut = editor;
    frame->show();
    return frame;
}
