#pragma once

#include <QString>

class QWidget;

// The waiting and "暂无数据" pages shared by the two list containers.
namespace ListPages {

QWidget *makeWaitPage(QWidget *parent);
QWidget *makeNoDataPage(QWidget *parent);
// Style of the 4-pixel scroll bars used across the module.
QString scrollBarStyle();

} // namespace ListPages
