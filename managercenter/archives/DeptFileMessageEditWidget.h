#pragma once

// The four archive editors share one form.
#include "ArchiveEditWidget.h"
