#include "WorkerCall.h"

// WorkerRelay is all signal; this file gives its meta object a home.
