#pragma once

#include "NetRequestObjecet.h"
#include "QProgressIndicator.h"
#include "WaitingOverlay.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The usual wiring of one server call in a page, in one line:
//   PageRequest::create(this, &Page::deal_mainData, PageRequest::dark(ui->listArea, "加载中..."))
//       ->request(Base_URL::..., params, 1, 0);
// The request object gets the page as parent, the waiting overlay covers the
// given widget until loadFinish(), and loadSuccess goes to the handler.
namespace PageRequest {

struct Cover
{
    QWidget *over = nullptr; // no overlay when null
    bool dark = true;
    QString text;
};

inline Cover dark(QWidget *over, const QString &text = QString()) { return Cover{over, true, text}; }
inline Cover light(QWidget *over, const QString &text = QString()) { return Cover{over, false, text}; }
inline Cover none() { return Cover{}; }

// Lays the overlay of cover over its widget and closes it on the request's
// loadFinish(); returns the overlay (null without one).
inline QProgressIndicator *coverUntilFinish(NetRequestObjecet *request, const Cover &cover)
{
    if (!request || !cover.over)
        return nullptr;
    QPointer<QProgressIndicator> overlay = WaitingOverlay::show(cover.over, cover.dark, cover.text);
    QObject::connect(request, &NetRequestObjecet::loadFinish, overlay.data(),
                     [overlay] { WaitingOverlay::close(overlay.data()); });
    return overlay.data();
}

// A request object owned by page, covered as asked.
inline NetRequestObjecet *create(QObject *page, const Cover &cover = Cover())
{
    auto *request = new NetRequestObjecet(page);
    coverUntilFinish(request, cover);
    return request;
}

// Same, with loadSuccess(QJsonValue) connected to a slot of page or to a
// functor run in page's context.
template <typename Receiver, typename Handler>
NetRequestObjecet *create(Receiver *page, Handler onSuccess, const Cover &cover = Cover())
{
    NetRequestObjecet *request = create(static_cast<QObject *>(page), cover);
    QObject::connect(request, &NetRequestObjecet::loadSuccess, page, onSuccess);
    return request;
}

} // namespace PageRequest
