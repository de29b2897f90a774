#pragma once
#include <optional>

#include "navigation/decision.h"

class QWebEngineLoadingInfo;
class QWebEnginePage;

namespace oru::shell {

// Keeps the engine's error documents in `page` to its background colour until the program has
// decided what a failed load shows; then shows the document, or replaces it with the offline
// page (failed_load.cpp).
void hold_error_documents(QWebEnginePage* page);
void show_error_document(QWebEnginePage* page);
void replace_error_document_with_offline_page(QWebEnginePage* page);
// What a failed top-level load is for the navigation decision; none for any other state. The
// engine reports the top-level frame's loads only; a failed one has committed its error
// document by then, in the failed load's history entry.
std::optional<navigation::EngineReport> failed_load_report(const QWebEngineLoadingInfo& info);

}  // namespace oru::shell
