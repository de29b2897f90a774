#pragma once
// Why the engine stopped a download, in the strip's terms.
#include "downloads/messages.h"

namespace oru::downloads {

// The engine's interrupt reason (Chromium's download interrupt reason numbers, which Qt's
// QWebEngineDownloadRequest::DownloadInterruptReason repeats, 38 included although Qt 6.4's
// enumeration lacks it) as a failure; unknown numbers are a file failure.
Failure failure_of_interrupt_reason(int reason);

}  // namespace oru::downloads
