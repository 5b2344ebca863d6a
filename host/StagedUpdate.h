#pragma once

#include <QString>

// Applies a module repair staged by the module before it ended the client
// with exit code 89: when "<appDir>/patch/download_end.txt" exists, every
// file under "<appDir>/patch" is moved to the same place under appDir and
// the staging folder is removed. Without the marker the download did not
// finish and nothing is applied (the staging folder is left for the next
// repair to complete).
//
// Returns false with *error set when a file could not be applied; the
// staging folder is then kept so the next start tries again.
bool applyStagedUpdate(const QString &appDir, QString *error = nullptr);
