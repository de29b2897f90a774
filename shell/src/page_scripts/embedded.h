#pragma once
// The scripts the program puts into pages and the style sheets of its widgets over the page, as
// files of embedded/, packed into the program at build time in a table of their own: the local
// scheme, which serves the content store, never serves them. The window shell fills in their
// marks (%1, %2: QString::arg) and, where a file is a function expression, calls it.
#include <string>

namespace oru::page_scripts {

enum class File {
  LocalDocumentsOnly,       // local_documents_only.js: the bridge's scripts' metadata block
  BridgeInterface,          // bridge_interface.js: `__LUDORA__` in a local page's world
  BridgeRelay,              // bridge_relay.js: the bridge's world, after the channel library
  ClipboardReadWrapper,     // clipboard_read_wrapper.js: readText and read ask on a refusal
  ClipboardReadAsker,       // clipboard_read_asker.js: the question to the program
  ClipboardDelegatedFrame,  // clipboard_delegated_frame.js: a frame that may read says so
  ClipboardWriter,          // clipboard_writer.js: writeText and write through a copy command
  CanvasSubImages,          // canvas_sub_images.js: a canvas's sprites drawn whole in software
  ErrorDocumentHold,        // error_document_hold.js: the engine's error page held back
  PlayerActsReporter,       // player_acts_reporter.js: the player's presses and print()
  WindowOpenWrapper,        // window_open_wrapper.js: window.open hands the address over
  WindowOpenRequester,      // window_open_requester.js: the request to the program
  DownloadStripStyle,       // download_strip.css
  NoticeStyle,              // notice.css
  PromptBarStyle,           // prompt_bar.css
};

// The file's text, as it is in embedded/.
std::string text(File file);

}  // namespace oru::page_scripts
