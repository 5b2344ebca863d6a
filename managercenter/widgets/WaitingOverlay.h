#pragma once

#include <QPointer>
#include <QString>

class QProgressIndicator;
class QWidget;

// The waiting overlay laid over a page while a request runs: a shade over
// the whole parent and a 300 x 130 spinner (with an optional caption) in its
// centre. The spinner stands for the overlay: close() (or deleting it) ends both.
namespace WaitingOverlay {

// dark: shade rgba(0,0,0,70), white spinner and text; light: clear shade,
// light-grey spinner, grey text.
QProgressIndicator *show(QWidget *parent, bool dark = true, const QString &text = QString());
// Stops the animation (the shade closes with it) and deletes the spinner.
// Safe with null or already closed overlays.
void close(QProgressIndicator *overlay);

} // namespace WaitingOverlay
