/*
 * Compares the texts built into the program, byte for byte, with the files in
 * ORU_PAGE_SCRIPTS_DIR, and checks that the content store serves none of them. The table kFiles
 * drives both tests, and its size must match the number of files in the folder.
 */
#include "page_scripts/embedded.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "content/store.h"

namespace oru::page_scripts {
namespace {

struct FileCase {
  File file;
  std::string_view name;  // in embedded/
};

// A file added to the folder needs a row here, or the count below no longer matches. The name is
// used both to open the file and to build the store path.
constexpr FileCase kFiles[] = {
    {File::LocalDocumentsOnly, "local_documents_only.js"},
    {File::BridgeInterface, "bridge_interface.js"},
    {File::BridgeRelay, "bridge_relay.js"},
    {File::ClipboardReadWrapper, "clipboard_read_wrapper.js"},
    {File::ClipboardReadAsker, "clipboard_read_asker.js"},
    {File::ClipboardDelegatedFrame, "clipboard_delegated_frame.js"},
    {File::ClipboardWriter, "clipboard_writer.js"},
    {File::CanvasSubImages, "canvas_sub_images.js"},
    {File::ErrorDocumentHold, "error_document_hold.js"},
    {File::PlayerActsReporter, "player_acts_reporter.js"},
    {File::WindowOpenWrapper, "window_open_wrapper.js"},
    {File::WindowOpenRequester, "window_open_requester.js"},
    {File::DownloadStripStyle, "download_strip.css"},
    {File::NoticeStyle, "notice.css"},
    {File::PromptBarStyle, "prompt_bar.css"},
};

// Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string file_bytes(std::string_view name) {
  std::ifstream in(std::filesystem::path(ORU_PAGE_SCRIPTS_DIR) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PageScripts, EachIsItsFileAsItStands) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    const std::string expected = file_bytes(c.name);
    // Without this check, a missing file and an empty built-in text would count as equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(text(c.file), expected);
  }
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ORU_PAGE_SCRIPTS_DIR)) files += entry.is_regular_file();
  EXPECT_EQ(files, std::size(kFiles)) << "a file of embedded/ that the program never takes";
}

// The local scheme serves the content store to pages; the program's own scripts are none of them.
TEST(PageScripts, NoneIsInTheLocalPagesStore) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    const auto found = content::lookup("/" + std::string(c.name));
    // The error may be read only when the lookup failed, so this must stop the test first.
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), content::LookupFailure::Missing);
  }
}

}  // namespace
}  // namespace oru::page_scripts
