#include "page_scripts/embedded.h"

#include <string_view>

#include "content/packed_table.h"
#include "content/store.h"

namespace oru::page_scripts {

// Defined by the table packed from embedded/.
const content::PackedTable& packed_table();

namespace {

std::string_view key_of(File file) {
  switch (file) {
    case File::LocalDocumentsOnly: return "/local_documents_only.js";
    case File::BridgeInterface: return "/bridge_interface.js";
    case File::BridgeRelay: return "/bridge_relay.js";
    case File::ClipboardReadWrapper: return "/clipboard_read_wrapper.js";
    case File::ClipboardReadAsker: return "/clipboard_read_asker.js";
    case File::ClipboardDelegatedFrame: return "/clipboard_delegated_frame.js";
    case File::ClipboardWriter: return "/clipboard_writer.js";
    case File::CanvasSubImages: return "/canvas_sub_images.js";
    case File::ErrorDocumentHold: return "/error_document_hold.js";
    case File::PlayerActsReporter: return "/player_acts_reporter.js";
    case File::WindowOpenWrapper: return "/window_open_wrapper.js";
    case File::WindowOpenRequester: return "/window_open_requester.js";
    case File::DownloadStripStyle: return "/download_strip.css";
    case File::NoticeStyle: return "/notice.css";
    case File::PromptBarStyle: return "/prompt_bar.css";
  }
  return {};
}

}  // namespace

// Every file is packed with the program, so the look-up fails only for a key above that names
// no file, which the tests would show.
std::string text(File file) { return content::lookup(packed_table(), key_of(file)).value_or(std::string()); }

}  // namespace oru::page_scripts
