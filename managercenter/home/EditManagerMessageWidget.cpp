/*
 * Edits the company record. It loads the same record as the read-only view, fills the fields and
 * photo strips, and on submit uploads only newly chosen pictures before posting every field
 * together with all photo addresses. Photos live in m_photos[0] (licence) and m_photos[1]
 * (qualification). Record photos keep their web address in path, while chosen files keep a local
 * path and receive url after upload. m_loadSerial, m_loaded, m_photosPending and m_submitting
 * together decide when the submit button is enabled. Each chosen file is compressed on its own
 * worker thread before it joins a strip.
 */
#include "EditManagerMessageWidget.h"
#include "ui_EditManagerMessageWidget.h"

#include "AcountSet_CompanyView.h"
#include "AlertFlashWidget.h"
#include "AlertWidget.h"
#include "Base_URL.h"
#include "CommonSignalTool.h"
#include "ImageShowLabel.h"
#include "LoadErrorView.h"
#include "NetRequestObjecet.h"
#include "OmitLabel.h"
#include "PageRequest.h"
#include "PhotoCompression.h"
#include "QProgressIndicator.h"
#include "WaitingOverlay.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QThread>

EditManagerMessageWidget::EditManagerMessageWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::EditManagerMessageWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // Registered so that the photo model and its list can be carried by queued signal connections
    // between threads.
    qRegisterMetaType<PhotosUploadObject::PhotosModel>();
    qRegisterMetaType<QList<PhotosUploadObject::PhotosModel>>();

    // Columns 1 and 3 of the field grid share the spare width equally.
    ui->gridLayout_fields->setColumnStretch(1, 1);
    ui->gridLayout_fields->setColumnStretch(3, 1);
    // The validator is parented to the edit, so it is deleted together with it.
    ui->lineEdit_company_money->setValidator(
        new QRegularExpressionValidator(QRegularExpression(capitalPattern()), ui->lineEdit_company_money));
    connect(ui->pushButton_sure, &QPushButton::clicked, this, &EditManagerMessageWidget::deal_sureButtonClick);
    // An upload that failed has already been reported by its request; one
    // that "succeeded" without an address has not.
    connect(CommonSignalTool::Instance(), &CommonSignalTool::reviceMsg, this,
            [this](const QString &key, const QVariant &v, QObject *) {
                // The flag is only set during a submit and only for the upload endpoint's URL;
                // dealUrlData reads it so the user does not get a second alert.
                if (m_submitting && key == QLatin1String("request_fail") &&
                    v.toMap().value(QStringLiteral("url")).toString() == Base_URL::app_upphoto())
                    m_uploadFailReported = true;
            });
    // Until the record arrives, the strips start empty, holding just the add tile.
    loadPhotos(LicencePhotos);
    loadPhotos(QualificationPhotos);

    downloadDetailData();
}

EditManagerMessageWidget::~EditManagerMessageWidget()
{
    delete ui;
}

QString EditManagerMessageWidget::capitalPattern()
{
    // Accepts up to nine integer digits with an optional minus sign and at most two decimals, or
    // an empty text (or a single tab). For example, "-0.5", "123456789.12" and "" pass, while
    // "0123" and "1.234" do not.
    return QStringLiteral("^(-?[0]|-?[1-9][0-9]{0,8})(?:\\.\\d{1,2})?$|(^\\t?$)");
}

QList<PhotosUploadObject::PhotosModel> EditManagerMessageWidget::photos(int type) const
{
    // Any type other than QualificationPhotos reads the licence list.
    return type == QualificationPhotos ? m_photos[1] : m_photos[0];
}

void EditManagerMessageWidget::downloadDetailData()
{
    const int serial = ++m_loadSerial;
    NetRequestObjecet *request = PageRequest::create(static_cast<QObject *>(this), PageRequest::dark(this));
    connect(request, &NetRequestObjecet::loadSuccess, this, [this, serial](const QJsonValue &v) {
        if (serial == m_loadSerial)
            dealDataJson(v);
    });
    connect(request, &NetRequestObjecet::loadFail, this, [this, serial](int code, const QString &message) {
        // As in the company view, a failed load only shows the error before the first successful
        // one; later failures leave the filled form as it is.
        if (serial == m_loadSerial && !m_loaded)
            showLoadError(LoadErrorView::messageFor(code, message));
    });
    request->requestBody(Base_URL::workcenter_companyInfo(), QByteArray(), NetRequestObjecet::Post);
}

void EditManagerMessageWidget::showLoadError(const QString &message)
{
    // Submitting the empty form would overwrite the company's record.
    ui->pushButton_sure->setEnabled(false);
    LoadErrorView *error = LoadErrorView::showOver(this, message);
    connect(error, &LoadErrorView::reload, this, &EditManagerMessageWidget::downloadDetailData, Qt::UniqueConnection);
}

QString EditManagerMessageWidget::loadErrorText() const
{
    LoadErrorView *error = LoadErrorView::find(const_cast<EditManagerMessageWidget *>(this));
    return error && !error->isHidden() ? error->message() : QString();
}

void EditManagerMessageWidget::dealDataJson(QJsonValue value)
{
    if (!value.isObject() || value.toObject().isEmpty()) {
        if (!m_loaded)
            showLoadError(LoadErrorView::badDataText());
        return;
    }
    m_loaded = true;
    LoadErrorView::hideOver(this);
    ui->pushButton_sure->setEnabled(!m_submitting);
    const QVariantMap d = value.toObject().toVariantMap();
    bool cut = false;
    // Every value goes through the view's valueText, so numbers read the same in both widgets; cut
    // records whether any field was shortened to its limit.
    auto text = [&d, &cut](const char *key, int max) {
        const QString v = AcountSet_CompanyView::valueText(d.value(QString::fromLatin1(key)));
        if (v.size() > max)
            cut = true;
        return v.left(max);
    };
    ui->lineEdit_companyName->setText(text("companyname", kLineLength));
    ui->lineEdit_simple_companyName->setText(text("sname", kLineLength));
    ui->lineEdit_fading_people->setText(text("faren", kLineLength));
    ui->lineEdit_company_money->setText(text("zhucezijin", kLineLength));
    ui->lineEdit_xinyong_code->setText(text("cods", kLineLength));
    ui->textEdit_companyAddress->setPlainText(text("address", kTextLength));
    ui->textEdit_companyRange->setPlainText(text("jingyingfanwei", kTextLength));
    ui->lineEdit_link_people->setText(text("lianxiren", kLineLength));
    ui->lineEdit_service_phone->setText(text("fuwudianhua", kLineLength));
    // A type or mode text that is not among the combo's entries leaves the current selection
    // unchanged.
    const int type = ui->comboBox_company_type->findText(text("gongsileixing", kLineLength));
    if (type >= 0)
        ui->comboBox_company_type->setCurrentIndex(type);
    const int mode = ui->comboBox_mode->findText(text("jingyingmoshi", kLineLength));
    if (mode >= 0)
        ui->comboBox_mode->setCurrentIndex(mode);

    // Only the platform's web addresses are kept: anything else from the
    // server (a local path) is neither shown, read nor uploaded.
    m_photosPending = true;
    // The button stays off until the photo lists arrive, either within this call when the values
    // are short or later from the worker thread.
    ui->pushButton_sure->setEnabled(false);
    const int serial = m_loadSerial;
    AcountSet_CompanyView::readPhotoListsThen(this, d.value(QStringLiteral("yingyezhizhaotu")),
                                              d.value(QStringLiteral("zizhitu")),
                                              [this, serial, cut](const AcountSet_CompanyView::PhotoLists &lists) {
                                                  // If a newer load started in the meantime, that load
                                                  // owns the form: these older lists are dropped, and
                                                  // m_photosPending stays as the newer load set it.
                                                  if (serial != m_loadSerial)
                                                      return;
                                                  for (int t = 0; t < 2; ++t) {
                                                      m_photos[t].clear();
                                                      m_photos[t].reserve(lists.web[t].size());
                                                      for (const QString &url : lists.web[t]) {
                                                          PhotosUploadObject::PhotosModel p;
                                                          // Record photos keep isNew false and their address
                                                          // in path, so loadPhotos() fetches them as URLs and
                                                          // the submit sends path unchanged.
                                                          p.type = t;
                                                          p.path = url;
                                                          m_photos[t] << p;
                                                      }
                                                      loadPhotos(t);
                                                  }
                                                  m_photosPending = false;
                                                  ui->pushButton_sure->setEnabled(!m_submitting);
                                                  QStringList notes;
                                                  if (cut)
                                                      notes << QStringLiteral("部分内容过长，已截断");
                                                  const int refused = lists.refused[0] + lists.refused[1];
                                                  if (refused)
                                                      notes << QStringLiteral("%1张图片地址无效，已忽略").arg(refused);
                                                  // Both notes join into one caution, for example
                                                  // "部分内容过长，已截断；3张图片地址无效，已忽略", and the text is also
                                                  // kept in m_loadNote.
                                                  m_loadNote = notes.join(QStringLiteral("；"));
                                                  if (!m_loadNote.isEmpty())
                                                      AlertFlashWidget::caution(m_loadNote, 3000, this);
                                              });
}

void EditManagerMessageWidget::choosePhoto(int type)
{
    // The filter limits the dialog to jpg, png and jpeg files; a cancelled dialog returns an empty
    // path and adds nothing.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), QString(),
                                                      QStringLiteral("Image Files(*.jpg *.png *.jpeg)"));
    if (!path.isEmpty())
        addPhotoFile(path, type);
}

void EditManagerMessageWidget::addPhotoFile(const QString &path, int type)
{
    // One overlay covers any number of compressions running at once; m_compressing counts them,
    // and the result that brings the count to zero closes the overlay.
    if (!m_compressOverlay)
        m_compressOverlay = WaitingOverlay::show(this, true, QStringLiteral("图片压缩处理中..."));
    ++m_compressing;
    auto *thread = new QThread;
    auto *job = new PhotoCompression;
    job->setParameters(path, type, 204800, QString(), 1.0);
    // The job lives on its own thread and starts when the thread does; its result comes back to
    // this widget through compression_address.
    job->moveToThread(thread);
    connect(thread, &QThread::started, job, &PhotoCompression::startCompression);
    connect(job, &PhotoCompression::compression_address, this, &EditManagerMessageWidget::compressionResult);
    // After the result, the thread quits and its finished signal deletes both the job and the
    // thread; if this widget is destroyed first, the job is asked to stop and the thread quits the
    // same way.
    connect(job, &PhotoCompression::compression_address, thread, &QThread::quit);
    connect(this, &QObject::destroyed, job, &PhotoCompression::stopCompresssion);
    connect(this, &QObject::destroyed, thread, &QThread::quit);
    connect(thread, &QThread::finished, job, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void EditManagerMessageWidget::compressionResult(QString path, QVariant v)
{
    // qMax stops the count from going below zero if a stray result arrives.
    m_compressing = qMax(0, m_compressing - 1);
    if (m_compressing == 0 && m_compressOverlay)
        WaitingOverlay::close(m_compressOverlay);
    // The compressor hands back the file itself when it cannot read it.
    if (!QImageReader(path).canRead()) {
        AlertWidget::warn(QStringLiteral("所选文件不是有效的图片！"));
        return;
    }
    // The type travels through the job as a QVariant; anything other than QualificationPhotos goes
    // into the licence list.
    const int type = v.toInt() == QualificationPhotos ? 1 : 0;
    PhotosUploadObject::PhotosModel p;
    p.type = type;
    p.path = path;
    // isNew marks a local file: it is shown with loadLocal and uploaded on submit.
    p.isNew = true;
    m_photos[type] << p;
    loadPhotos(type);
}

QHBoxLayout *EditManagerMessageWidget::stripLayout(int type) const
{
    return type == QualificationPhotos ? ui->widget_photo_qualification_layout : ui->widget_photo_licence_layout;
}

void EditManagerMessageWidget::removePhoto(int type, int index)
{
    const int t = type == QualificationPhotos ? 1 : 0;
    // Out-of-range indexes are ignored; every delete rebuilds the strip, so the indexes captured
    // by the new buttons match the current list.
    if (index < 0 || index >= m_photos[t].size())
        return;
    m_photos[t].removeAt(index);
    loadPhotos(t);
}

void EditManagerMessageWidget::loadPhotos(int type)
{
    const int t = type == QualificationPhotos ? 1 : 0;
    QHBoxLayout *layout = stripLayout(t);
    QWidget *strip = layout->parentWidget();
    // One style sheet for the whole strip: one per thumbnail costs a style
    // pass per widget.
    if (strip->styleSheet().isEmpty())
        strip->setStyleSheet(
            QStringLiteral("#photo_thumb{border: 1px solid rgb(221, 221, 221); background-color: rgb(248, 248, 248);}"
                           "QPushButton#photo_delete{border: 0px; image: url(:/res/icon_close.png);"
                           "background-color: rgba(255, 255, 255, 200); border-radius: 8px;}"
                           "QLabel#label_more_photos{color: rgb(12, 147, 237); font: 13px \"微软雅黑\";}"
                           "QPushButton#photo_add{border: 1px dashed rgb(200, 200, 200); border-radius: 4px;"
                           "image: url(:/res/icon_add_photo.png); padding: 18px; background-color: white;}"
                           "QPushButton#photo_add:hover{border-color: rgb(12, 147, 237);}"));
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Rows of thumbnails: one long row would widen the whole form.
    auto *grid = new QWidget(strip);
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(8);
    // The cap is the same as in the read-only view; photos beyond it are not shown, but they are
    // kept and submitted.
    const int shown = qMin(m_photos[t].size(), AcountSet_CompanyView::kMaxShownPhotos);
    for (int i = 0; i < shown; ++i) {
        const PhotosUploadObject::PhotosModel &photo = m_photos[t].at(i);
        auto *cell = new QWidget(grid);
        cell->setFixedSize(96, 72);
        auto *thumb = new ImageShowLabel(cell);
        thumb->setObjectName(QStringLiteral("photo_thumb"));
        thumb->setGeometry(0, 0, 96, 72);
        thumb->setMode(1);
        thumb->setLazy(true);
        // Files only for the pictures chosen here; the record's are addresses.
        if (photo.isNew)
            thumb->loadLocal(photo.path);
        else
            thumb->loadUrl(photo.path);
        auto *remove = new QPushButton(cell);
        remove->setObjectName(QStringLiteral("photo_delete"));
        remove->setGeometry(78, 2, 16, 16);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setToolTip(QStringLiteral("删除"));
        // Each delete button captures its list and index at the moment the strip is built.
        connect(remove, &QPushButton::clicked, this, [this, t, i] { removePhoto(t, i); });
        cells->addWidget(cell, i / kPhotosPerRow, i % kPhotosPerRow);
    }
    if (m_photos[t].size() > shown) {
        auto *more = new QLabel(QStringLiteral("还有%1张").arg(m_photos[t].size() - shown), grid);
        more->setObjectName(QStringLiteral("label_more_photos"));
        cells->addWidget(more, shown / kPhotosPerRow, shown % kPhotosPerRow, Qt::AlignCenter);
    }
    auto *add = new QPushButton(grid);
    add->setObjectName(QStringLiteral("photo_add"));
    add->setFixedSize(96, 72);
    add->setCursor(Qt::PointingHandCursor);
    add->setToolTip(QStringLiteral("添加图片"));
    connect(add, &QPushButton::clicked, this, [this, t] { choosePhoto(t); });
    // The add tile after the last thumbnail (and the count of the rest).
    const int slot = shown + (m_photos[t].size() > shown ? 1 : 0);
    cells->addWidget(add, slot / kPhotosPerRow, slot % kPhotosPerRow);
    layout->addWidget(grid);
    layout->addStretch();
}

void EditManagerMessageWidget::deal_sureButtonClick()
{
    // While the record's photos are still being read, a submit would drop them.
    if (m_submitting || m_photosPending)
        return;
    // The four fields are checked in order, and the first one that is empty after trimming stops
    // the submit with its message.
    const struct
    {
        QLineEdit *edit;
        const char *message;
    } required[] = {
        {ui->lineEdit_companyName, "请填写公司的名称！"},
        {ui->lineEdit_simple_companyName, "请填写公司的简称！"},
        {ui->lineEdit_fading_people, "请填写公司法人姓名！"},
        {ui->lineEdit_xinyong_code, "请填写公司统一社会信用代码！"},
    };
    for (const auto &r : required) {
        if (r.edit->text().trimmed().isEmpty()) {
            AlertWidget::warn(QString::fromUtf8(r.message));
            return;
        }
    }

    QVariantMap map;
    // removeBlank is applied to the single-line fields; the capital and the two multi-line texts
    // are only trimmed, and the combo texts are sent as shown.
    map.insert(QStringLiteral("name"), NetRequestObjecet::removeBlank(ui->lineEdit_companyName->text()));
    map.insert(QStringLiteral("sname"), NetRequestObjecet::removeBlank(ui->lineEdit_simple_companyName->text()));
    map.insert(QStringLiteral("faren"), NetRequestObjecet::removeBlank(ui->lineEdit_fading_people->text()));
    map.insert(QStringLiteral("zhucezijin"), ui->lineEdit_company_money->text().trimmed());
    map.insert(QStringLiteral("cods"), NetRequestObjecet::removeBlank(ui->lineEdit_xinyong_code->text()));
    map.insert(QStringLiteral("address"), ui->textEdit_companyAddress->toPlainText().trimmed());
    map.insert(QStringLiteral("jingyingfanwei"), ui->textEdit_companyRange->toPlainText().trimmed());
    map.insert(QStringLiteral("lianxiren"), NetRequestObjecet::removeBlank(ui->lineEdit_link_people->text()));
    map.insert(QStringLiteral("fuwudianhua"), NetRequestObjecet::removeBlank(ui->lineEdit_service_phone->text()));
    map.insert(QStringLiteral("gongsileixing"), ui->comboBox_company_type->currentText());
    map.insert(QStringLiteral("jingyingmoshi"), ui->comboBox_mode->currentText());

    // From this point the form is locked, and every path out of the submit has to reach
    // endSubmit() to unlock it.
    m_submitting = true;
    // Cleared on every submit, so a failure reported during an earlier submit does not silence
    // this one's alert.
    m_uploadFailReported = false;
    ui->pushButton_sure->setEnabled(false);
    m_submitOverlay = WaitingOverlay::show(this, true, QStringLiteral("提交数据中..."));
    // Only the pictures chosen in this form go up; the record's own are
    // already on the server.
    QList<PhotosUploadObject::PhotosModel> fresh;
    for (int t = 0; t < 2; ++t) {
        for (const PhotosUploadObject::PhotosModel &p : qAsConst(m_photos[t])) {
            // A new picture that already got a url during an earlier submit that stopped is not
            // uploaded again.
            if (p.isNew && p.url.isEmpty())
                fresh << p;
        }
    }
    // The uploader is a child of this widget and is deleted once it reports; the fields map is
    // captured so the second step can complete the post.
    auto *uploader = new PhotosUploadObject(this);
    connect(uploader, &PhotosUploadObject::photosUpFinish, this,
            [this, uploader, map](const QList<PhotosUploadObject::PhotosModel> &list) {
                uploader->deleteLater();
                dealUrlData(list, map);
            });
    uploader->upload(fresh, Base_URL::app_upphoto());
}

void EditManagerMessageWidget::dealUrlData(QList<PhotosUploadObject::PhotosModel> list, QVariantMap map)
{
    // Later edits start from the stored addresses.
    for (int t = 0; t < 2; ++t) {
        // Each returned entry is matched to a pending picture by type and local path; an entry
        // without a url leaves that picture without one.
        for (PhotosUploadObject::PhotosModel &p : m_photos[t]) {
            for (const PhotosUploadObject::PhotosModel &done : qAsConst(list)) {
                if (p.isNew && done.type == t && done.path == p.path && !done.url.isEmpty())
                    p.url = done.url;
            }
        }
    }
    QStringList addresses[2];
    for (int t = 0; t < 2; ++t) {
        for (const PhotosUploadObject::PhotosModel &p : qAsConst(m_photos[t])) {
            // Record photos send their original address, and new ones send their uploaded url.
            const QString address = p.isNew ? p.url : p.path;
            // A picture that did not reach the server would silently drop
            // out of the record: stop, and say so unless its request did.
            if (address.isEmpty() || !ImageShowLabel::isWebLocation(address)) {
                if (!m_uploadFailReported)
                    AlertWidget::warn(QStringLiteral("图片上传失败，请重试！"));
                endSubmit();
                return;
            }
            addresses[t] << address;
        }
    }
    // Each list is sent comma-joined, the same form photoList() splits when reading; an empty list
    // sends an empty text.
    map.insert(QStringLiteral("yingyezhizhaotu"), addresses[LicencePhotos].join(QLatin1Char(',')));
    map.insert(QStringLiteral("zizhitu"), addresses[QualificationPhotos].join(QLatin1Char(',')));
    map.insert(QStringLiteral("zizhiheyan"), 1);

    // The request is parented to this widget; endSubmit is tied to loadFinish rather than
    // loadSuccess, and editSuccess is tied to loadSuccess.
    auto *request = new NetRequestObjecet(this);
    connect(request, &NetRequestObjecet::loadSuccess, this, [this] { emit editSuccess(); });
    connect(request, &NetRequestObjecet::loadFinish, this, [this] { endSubmit(); });
    request->request(Base_URL::workcenter_companyedit(), map, NetRequestObjecet::Post, NetRequestObjecet::Form);
}

void EditManagerMessageWidget::endSubmit()
{
    m_submitting = false;
    // The button only comes back once a record is loaded and no photo read is pending, so a submit
    // that stopped before the first load leaves it off.
    ui->pushButton_sure->setEnabled(m_loaded && !m_photosPending);
    if (m_submitOverlay)
        WaitingOverlay::close(m_submitOverlay);
}
