/*
 * Tests the steps from an offered name to the names used on disk. safe_file_name reduces any text
 * to a single usable name of limited length, split_extension finds where a number belongs, and
 * numbered_file_name and temporary_file_name build the final and the unfinished name from it.
 * Names are UTF-8 and lengths are counted in bytes, not characters.
 */
#include <gtest/gtest.h>

#include "downloads/file_name.h"

namespace oru::downloads {
namespace {

struct NameCase {
  std::string offered;
  std::string safe;
};

class SafeFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeFileName, GivesTheExpectedName) { EXPECT_EQ(safe_file_name(GetParam().offered), GetParam().safe); }

// Longer than the 200 bytes the rows below allow, so using it forces a cut.
const std::string k300(300, 'a');

// The long rows show the 200-byte limit. With ".txt" kept, 196 bytes remain for the stem. "я"
// takes two bytes, so "a", 97 of them and ".zip" make 199, and one more would make 201. In the "
// .....x.txt" row the cut at 196 leaves a space and two dots at the end of the stem, which are
// dropped as well, leaving 193. The "_" put before a device name counts too: "_CON." and 195
// letters make 200.
INSTANTIATE_TEST_SUITE_P(Table, SafeFileName, ::testing::Values(
    NameCase{"report.pdf", "report.pdf"},
    NameCase{"партия 1.pgn", "партия 1.pgn"},
    // Only the last path part, of either separator.
    NameCase{"../../x", "x"},
    NameCase{"..\\..\\Windows\\win.ini", "win.ini"},
    NameCase{"/etc/passwd", "passwd"},
    NameCase{"dir/", "dir"},
    NameCase{"a/../", "download"},
    // Hidden and only-dots names.
    NameCase{".bashrc", "bashrc"},
    NameCase{"...", "download"},
    NameCase{". . .", "download"},
    NameCase{"", "download"},
    NameCase{"name.txt. . ", "name.txt"},
    // Device names, in any case, with any extension, with spaces before the dot.
    NameCase{"CON", "_CON"},
    NameCase{"con.txt", "_con.txt"},
    NameCase{"Nul.tar.gz", "_Nul.tar.gz"},
    NameCase{"COM1", "_COM1"},
    NameCase{"lpt9.log", "_lpt9.log"},
    NameCase{"COM\xC2\xB9.txt", "_COM\xC2\xB9.txt"},
    NameCase{"AUX .txt", "_AUX .txt"},
    NameCase{"CONIN$", "_CONIN$"},
    NameCase{"CONSOLE.txt", "CONSOLE.txt"},
    NameCase{"COM10", "COM10"},
    NameCase{"xCON", "xCON"},
    // Control characters and characters Windows reserves become "_"; invisible marks go.
    NameCase{"a\nb\tc\x7f.txt", "a_b_c_.txt"},
    NameCase{"a\xC2\x85" "b", "a_b"},
    NameCase{"what?<is>:this|\"*", "what__is__this___"},
    NameCase{"invoice\xE2\x80\xAEtxt.exe", "invoicetxt.exe"},
    NameCase{"\xEF\xBB\xBFname", "name"},
    // Invalid UTF-8 is replaced.
    NameCase{"\xFF\xFE.txt", "\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
    NameCase{"caf\xE9.txt", "caf\xEF\xBF\xBD.txt"},
    // Long names are cut in bytes, keeping the extension and whole characters.
    NameCase{k300 + ".txt", std::string(196, 'a') + ".txt"},
    NameCase{k300, std::string(200, 'a')},
    NameCase{std::string(150, 'a') + "." + std::string(150, 'b'), std::string(150, 'a') + "." + std::string(49, 'b')},
    NameCase{"a" + [] { std::string s; for (int i = 0; i < 150; ++i) s += "я"; return s; }() + ".zip",
             "a" + [] { std::string s; for (int i = 0; i < 97; ++i) s += "я"; return s; }() + ".zip"},
    NameCase{std::string(193, 'a') + " .....x.txt", std::string(193, 'a') + ".txt"},
    NameCase{"CON." + k300, "_CON." + std::string(195, 'a')}));

TEST(SafeFileName, EveryResultStaysWithinTheBound) {
  // The 400 invalid bytes would grow to 1200 when each becomes a three-byte U+FFFD, so the limit
  // has to hold after replacement, not just for the input.
  for (const std::string& offered : {k300 + ".txt", std::string(400, '\xFF'), "CON" + k300, std::string(300, '.') + "x"}) {
    const std::string name = safe_file_name(offered);
    EXPECT_LE(name.size(), kMaxNameBytes) << offered;
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name.front(), '.');
    EXPECT_EQ(name.find('/'), std::string::npos);
  }
}

// The extension includes its dot, so in each row stem and extension joined give the name back.
struct SplitCase {
  std::string name, stem, extension;
};
class SplitExtension : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitExtension, SplitsAtTheLastDot) {
  const NameParts parts = split_extension(GetParam().name);
  EXPECT_EQ(parts.stem, GetParam().stem);
  EXPECT_EQ(parts.extension, GetParam().extension);
}

// .tar.gz and .tar.xz stay whole in either case, unless that would leave no stem: ".tar.gz" splits
// into ".tar" and ".gz". An ending that is too long, here 24 characters after the dot, is not
// taken as an extension and stays in the stem.
INSTANTIATE_TEST_SUITE_P(Table, SplitExtension, ::testing::Values(
    SplitCase{"a.txt", "a", ".txt"},
    SplitCase{"archive.tar.gz", "archive", ".tar.gz"},
    SplitCase{"ARCHIVE.TAR.XZ", "ARCHIVE", ".TAR.XZ"},
    SplitCase{".tar.gz", ".tar", ".gz"},
    SplitCase{"noext", "noext", ""},
    SplitCase{"v1.2.3", "v1.2", ".3"},
    SplitCase{"a.verylongextension_over20", "a.verylongextension_over20", ""},
    SplitCase{"trailing.", "trailing", "."}));

struct NumberCase {
  std::string name;
  // Zero means the name is used without a number.
  unsigned number;
  std::string numbered, temporary;
};
class NumberedName : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberedName, PutsTheNumberBeforeTheExtension) {
  EXPECT_EQ(numbered_file_name(GetParam().name, GetParam().number), GetParam().numbered);
  // The temporary name is the numbered name plus ".part", so both must be asked for with the same
  // number.
  EXPECT_EQ(temporary_file_name(GetParam().name, GetParam().number), GetParam().temporary);
}

INSTANTIATE_TEST_SUITE_P(Table, NumberedName, ::testing::Values(
    NumberCase{"report.pdf", 0, "report.pdf", "report.pdf.part"},
    NumberCase{"report.pdf", 1, "report (1).pdf", "report (1).pdf.part"},
    NumberCase{"report", 12, "report (12)", "report (12).part"},
    NumberCase{"game.tar.gz", 2, "game (2).tar.gz", "game (2).tar.gz.part"},
    NumberCase{"партия.pgn", 3, "партия (3).pgn", "партия (3).pgn.part"}));

}  // namespace
}  // namespace oru::downloads
