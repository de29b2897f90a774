// The rules of handing addresses to the system, from tables, and the opener that keeps them,
// over a stand-in system, a job queue and a clock of the test's own.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "navigation/hand_over.h"

namespace oru::navigation {
namespace {

using std::chrono::milliseconds;

struct MailCase {
  std::string_view address;
  std::string_view handed_over;
};

void PrintTo(const MailCase& c, std::ostream* os) { *os << c.address; }

class MailAttachments : public ::testing::TestWithParam<MailCase> {};

TEST_P(MailAttachments, AreRemovedAndTheRestIsKeptByteForByte) {
  EXPECT_EQ(without_mail_attachments(GetParam().address), GetParam().handed_over);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MailAttachments,
    ::testing::Values(
        MailCase{"mailto:a@b.c?attach=/etc/passwd&subject=x", "mailto:a@b.c?subject=x"},
        MailCase{"mailto:?attach=/etc/passwd", "mailto:"},
        MailCase{"mailto:a@b.c?subject=x&attachment=%2Fetc%2Fpasswd", "mailto:a@b.c?subject=x"},
        MailCase{"mailto:a@b.c?body=1&ATTACH=x&subject=2&Attachment=y&cc=d@e.f",
                 "mailto:a@b.c?body=1&subject=2&cc=d@e.f"},
        MailCase{"MAILTO:a@b.c?aTtAcH=x", "MAILTO:a@b.c"},
        // Percent-encoded names, as a mail program decodes them (once).
        MailCase{"mailto:a@b.c?%61ttach=/etc/passwd&subject=x", "mailto:a@b.c?subject=x"},
        MailCase{"mailto:a@b.c?%41TTACH%4dENT=x&subject=%D0%9F", "mailto:a@b.c?subject=%D0%9F"},
        MailCase{"mailto:a@b.c?%20attach%09=x", "mailto:a@b.c"},
        MailCase{"mailto:a@b.c?%2561ttach=x", "mailto:a@b.c?%2561ttach=x"},
        // Without a value, repeated, or after a fragment that a simple reader takes for fields.
        MailCase{"mailto:a@b.c?attach", "mailto:a@b.c"},
        MailCase{"mailto:a@b.c?attach=1&attach=2", "mailto:a@b.c"},
        MailCase{"mailto:a@b.c?subject=x#f&attach=/etc/passwd", "mailto:a@b.c?subject=x#f"},
        // Other fields, values and empty fields stay as they are.
        MailCase{"mailto:a@b.c?subject=attach&body=attachment%3D1", "mailto:a@b.c?subject=attach&body=attachment%3D1"},
        MailCase{"mailto:a@b.c?attached=x&attachments=y&x-attach=z", "mailto:a@b.c?attached=x&attachments=y&x-attach=z"},
        MailCase{"mailto:a@b.c?&subject=x&&attach=y&", "mailto:a@b.c?&subject=x&&"},
        MailCase{"mailto:a@b.c?", "mailto:a@b.c?"},
        MailCase{"mailto:attach=x@b.c", "mailto:attach=x@b.c"},
        // Only mail addresses.
        MailCase{"https://ludora.example/?attach=/etc/passwd", "https://ludora.example/?attach=/etc/passwd"},
        MailCase{"tel:+79000000000?attach=x", "tel:+79000000000?attach=x"},
        MailCase{"mail:a@b.c?attach=x", "mail:a@b.c?attach=x"}));

TEST(HandOverLength, UpToTheLongestPassesAndLongerIsRefusedWithItsSize) {
  EXPECT_TRUE(fits_hand_over("", 10));
  EXPECT_TRUE(fits_hand_over(std::string(10, 'a'), 10));
  const Status refused = fits_hand_over(std::string(11, 'a'), 10);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "адрес слишком длинный: 11 байт, система принимает не больше 10");
}

struct CutCase {
  std::string address;
  std::string shown;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.address.size() << " bytes"; }

class DiagnosticAddress : public ::testing::TestWithParam<CutCase> {};

TEST_P(DiagnosticAddress, IsCutAtTwoThousandCharacters) {
  EXPECT_EQ(address_for_diagnostics(GetParam().address), GetParam().shown);
}

const std::string kA2000(2000, 'a');

INSTANTIATE_TEST_SUITE_P(
    Table, DiagnosticAddress,
    ::testing::Values(CutCase{"", ""}, CutCase{"https://ludora.example/", "https://ludora.example/"},
                      CutCase{kA2000, kA2000}, CutCase{kA2000 + "b", kA2000 + "…"},
                      CutCase{kA2000 + std::string(2'000'000, 'b'), kA2000 + "…"},
                      // Characters, not bytes: a character is never cut in two.
                      CutCase{std::string(1999, 'a') + "жж", std::string(1999, 'a') + "ж…"},
                      CutCase{std::string(1999, 'a') + "ж", std::string(1999, 'a') + "ж"}));

TEST(DroppedHandOvers, OneLineWithTheCountInRussian) {
  const std::pair<int, std::string_view> cases[] = {
      {1, "1 адрес"},    {2, "2 адреса"},    {4, "4 адреса"},    {5, "5 адресов"},     {11, "11 адресов"},
      {12, "12 адресов"}, {14, "14 адресов"}, {21, "21 адрес"},   {22, "22 адреса"},   {25, "25 адресов"},
      {101, "101 адрес"}, {111, "111 адресов"}, {112, "112 адресов"}, {995, "995 адресов"}, {1000, "1000 адресов"}};
  for (const auto& [count, counted] : cases) {
    EXPECT_EQ(dropped_line(HandedOver::Addresses, count),
              "не открыть " + std::string(counted) + " в браузере: слишком много сразу");
  }
}

// A folder goes to the file manager, not to a browser: its lines say "папка".
TEST(DroppedHandOvers, FoldersAreCountedAsFolders) {
  const std::pair<int, std::string_view> cases[] = {{1, "1 папку"},   {2, "2 папки"},   {4, "4 папки"},
                                                    {5, "5 папок"},   {11, "11 папок"}, {21, "21 папку"},
                                                    {22, "22 папки"}, {112, "112 папок"}};
  for (const auto& [count, counted] : cases) {
    EXPECT_EQ(dropped_line(HandedOver::Folders, count), "не открыть " + std::string(counted) + ": слишком много сразу");
  }
}

// --- The bounds ------------------------------------------------------------------------

const HandOverClock::time_point kNow = HandOverClock::time_point{} + std::chrono::hours(1);

struct Earlier {
  int ms_ago;
  std::string_view address;
};

struct BoundCase {
  std::string_view what;
  std::vector<Earlier> started;
  int running;
  std::string_view address;
  HandOverVerdict verdict;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.what; }

class HandOverBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(HandOverBounds, Decide) {
  std::vector<StartedHandOver> started;
  for (const Earlier& e : GetParam().started) started.push_back({kNow - milliseconds(e.ms_ago), hand_over_key(e.address)});
  EXPECT_EQ(judge_hand_over(started, GetParam().running, GetParam().address, kNow), GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandOverBounds,
    ::testing::Values(
        BoundCase{"the first", {}, 0, "https://a.example/", HandOverVerdict::Start},
        BoundCase{"another address", {{10, "https://b.example/"}}, 1, "https://a.example/", HandOverVerdict::Start},
        BoundCase{"the same within a second", {{999, "https://a.example/"}}, 0, "https://a.example/",
                  HandOverVerdict::Coalesce},
        BoundCase{"the same a second later", {{1000, "https://a.example/"}}, 0, "https://a.example/",
                  HandOverVerdict::Start},
        BoundCase{"two below the running bound", {{10, "x:1"}, {20, "x:2"}}, 2, "x:3", HandOverVerdict::Start},
        BoundCase{"at the running bound", {{10, "x:1"}, {20, "x:2"}, {30, "x:3"}}, 3, "x:4", HandOverVerdict::Drop},
        BoundCase{"running long ago, the bound still holds", {{5000, "x:1"}}, 3, "x:4", HandOverVerdict::Drop},
        BoundCase{"the same joins even at the running bound", {{10, "x:1"}, {20, "x:2"}, {30, "x:3"}}, 3, "x:2",
                  HandOverVerdict::Coalesce},
        BoundCase{"five in the last second", {{0, "x:1"}, {100, "x:2"}, {200, "x:3"}, {300, "x:4"}, {999, "x:5"}}, 0,
                  "x:6", HandOverVerdict::Drop},
        BoundCase{"the fifth a second ago", {{0, "x:1"}, {100, "x:2"}, {200, "x:3"}, {300, "x:4"}, {1000, "x:5"}}, 0,
                  "x:6", HandOverVerdict::Start},
        BoundCase{"the same as one of five", {{0, "x:1"}, {100, "x:2"}, {200, "x:3"}, {300, "x:4"}, {999, "x:5"}}, 0,
                  "x:5", HandOverVerdict::Coalesce},
        BoundCase{"a clock that went back counts as now", {{-50, "x:1"}}, 0, "x:1", HandOverVerdict::Coalesce}));

// --- The opener ------------------------------------------------------------------------

// The system, the job queue, the clock and standard error, as the opener sees them.
struct Surroundings {
  HandOverClock::time_point now = kNow;
  std::vector<std::string> opened;
  Status answer = success();
  std::deque<std::function<void()>> jobs;
  std::vector<std::string> lines;

  BrowserOpener opener(std::size_t longest = 100, HandedOver what = HandedOver::Addresses) {
    return BrowserOpener(SystemHandOver{[this](const std::string& a) {
                                          opened.push_back(a);
                                          return answer;
                                        },
                                        longest},
                         [this](const std::string& line) { lines.push_back(line); },
                         OpenerClock{[this] { return now; }, [this](HandOverClock::time_point t) { now = std::max(now, t); }},
                         what);
  }
  RunElsewhere queue() {
    return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
  }
  void run_jobs() {
    while (!jobs.empty()) {
      auto job = std::move(jobs.front());
      jobs.pop_front();
      job();
    }
  }
};

TEST(BrowserOpener, DecidesAtOnceAndOpensInTheJob) {
  Surroundings s;
  auto opener = s.opener();
  EXPECT_EQ(opener.hand_over("https://a.example/", s.queue()), HandOverVerdict::Start);
  EXPECT_TRUE(s.opened.empty());
  s.run_jobs();
  EXPECT_EQ(s.opened, std::vector<std::string>{"https://a.example/"});
  EXPECT_TRUE(s.lines.empty());
}

TEST(BrowserOpener, ABurstStartsThreeAndReportsTheRestInOneLineOnceQuiet) {
  Surroundings s;
  auto opener = s.opener();
  int started = 0;
  for (int i = 0; i < 1000; ++i) {
    started += opener.hand_over("https://a.example/" + std::to_string(i), s.queue()) == HandOverVerdict::Start;
  }
  EXPECT_EQ(started, kMostRunningHandOvers);
  EXPECT_TRUE(s.lines.empty());
  // Three hand-overs and one report.
  ASSERT_EQ(s.jobs.size(), 4u);
  s.run_jobs();
  EXPECT_EQ(s.opened.size(), 3u);
  EXPECT_EQ(s.lines, std::vector<std::string>{"не открыть 997 адресов в браузере: слишком много сразу"});
  EXPECT_EQ(s.now, kNow + std::chrono::seconds(1));

  // The places are free again; a later burst has a line of its own.
  EXPECT_EQ(opener.hand_over("https://b.example/", s.queue()), HandOverVerdict::Start);
  for (const auto* more : {"x:1", "x:2", "x:3"}) opener.hand_over(more, s.queue());
  s.run_jobs();
  EXPECT_EQ(s.lines.back(), "не открыть 1 адрес в браузере: слишком много сразу");
}

TEST(BrowserOpener, DropsAfterTheLastReportAreReportedToo) {
  Surroundings s;
  auto opener = s.opener();
  for (int i = 0; i < 4; ++i) opener.hand_over("x:" + std::to_string(i), s.queue());
  // The report waits for a quiet second; a drop in the meantime extends it and joins its count.
  s.now += milliseconds(900);
  opener.hand_over("x:late", s.queue());
  s.run_jobs();
  EXPECT_EQ(s.now, kNow + milliseconds(1900));
  EXPECT_EQ(s.lines, std::vector<std::string>{"не открыть 2 адреса в браузере: слишком много сразу"});
}

TEST(BrowserOpener, AtMostFiveStartsInAnySecond) {
  Surroundings s;
  auto opener = s.opener();
  std::vector<HandOverClock::time_point> starts;
  for (int i = 0; i < 60; ++i) {
    s.now = kNow + milliseconds(50 * i);
    if (opener.hand_over("x:" + std::to_string(i), s.queue()) == HandOverVerdict::Start) {
      starts.push_back(s.now);
      // The system takes it at once.
      auto job = std::move(s.jobs.back());
      s.jobs.pop_back();
      job();
    }
  }
  ASSERT_EQ(starts.size(), 15u);  // three seconds, five in each
  for (std::size_t i = kMostHandOversPerSecond; i < starts.size(); ++i) {
    EXPECT_GE(starts[i] - starts[i - kMostHandOversPerSecond], std::chrono::seconds(1));
  }
  s.run_jobs();
  EXPECT_EQ(s.lines, std::vector<std::string>{"не открыть 45 адресов в браузере: слишком много сразу"});
}

TEST(BrowserOpener, TheSameAddressWithinASecondIsOneHandOver) {
  Surroundings s;
  auto opener = s.opener();
  EXPECT_EQ(opener.hand_over("https://a.example/", s.queue()), HandOverVerdict::Start);
  s.run_jobs();
  s.now += milliseconds(999);
  EXPECT_EQ(opener.hand_over("https://a.example/", s.queue()), HandOverVerdict::Coalesce);
  s.now += milliseconds(1);
  EXPECT_EQ(opener.hand_over("https://a.example/", s.queue()), HandOverVerdict::Start);
  s.run_jobs();
  EXPECT_EQ(s.opened.size(), 2u);
  EXPECT_TRUE(s.lines.empty());
}

TEST(BrowserOpener, AHandlerThatNeverEndsFreesItsPlaceAfterTenSeconds) {
  Surroundings s;
  auto opener = s.opener();
  for (const auto* a : {"x:1", "x:2", "x:3"}) opener.hand_over(a, s.queue());
  s.now += kLongestRunningPlace - milliseconds(1);
  EXPECT_EQ(opener.hand_over("x:4", s.queue()), HandOverVerdict::Drop);
  s.now += milliseconds(1);
  EXPECT_EQ(opener.hand_over("x:5", s.queue()), HandOverVerdict::Start);
  EXPECT_EQ(opener.hand_over("x:6", s.queue()), HandOverVerdict::Start);
}

TEST(BrowserOpener, AnEndedHandOverFreesItsPlace) {
  Surroundings s;
  auto opener = s.opener();
  for (const auto* a : {"x:1", "x:2", "x:3"}) opener.hand_over(a, s.queue());
  auto first = std::move(s.jobs.front());
  s.jobs.pop_front();
  first();
  EXPECT_EQ(opener.hand_over("x:4", s.queue()), HandOverVerdict::Start);
  EXPECT_EQ(opener.hand_over("x:5", s.queue()), HandOverVerdict::Drop);
}

TEST(BrowserOpener, AFailureIsOneLineWithTheAddressCut) {
  Surroundings s;
  s.answer = error("xdg-open: действие не удалось (код 4)");
  auto opener = s.opener(10'000'000);
  opener.hand_over("mailto:team@ludora.example", s.queue());
  const std::string long_address = "https://a.example/?q=" + std::string(2'000'000, 'q');
  opener.hand_over(long_address, s.queue());
  s.run_jobs();
  ASSERT_EQ(s.lines.size(), 2u);
  EXPECT_EQ(s.lines[0], "не открыть mailto:team@ludora.example в браузере: xdg-open: действие не удалось (код 4)");
  EXPECT_EQ(s.lines[1], "не открыть " + long_address.substr(0, 2000) + "… в браузере: xdg-open: действие не удалось (код 4)");
}

TEST(BrowserOpener, AFolderThatFailsIsNamedAsAFolder) {
  Surroundings s;
  s.answer = error("xdg-open: не найдена программа для этого адреса (код 3)");
  auto opener = s.opener(100, HandedOver::Folders);
  opener.hand_over("/home/игрок/Загрузки", s.queue());
  for (const auto* more : {"/a", "/b", "/c"}) opener.hand_over(more, s.queue());
  s.run_jobs();
  EXPECT_EQ(s.lines, (std::vector<std::string>{
                         "не открыть папку /home/игрок/Загрузки: xdg-open: не найдена программа для этого адреса (код 3)",
                         "не открыть папку /a: xdg-open: не найдена программа для этого адреса (код 3)",
                         "не открыть папку /b: xdg-open: не найдена программа для этого адреса (код 3)",
                         "не открыть 1 папку: слишком много сразу"}));
}

TEST(BrowserOpener, AnAddressTooLongForTheSystemIsRefusedWithoutStartingAnything) {
  Surroundings s;
  auto opener = s.opener(100);
  const std::string address = "https://a.example/?q=" + std::string(2'000'000, 'q');
  opener.hand_over(address, s.queue());
  opener.hand_over(std::string(100, 'x'), s.queue());
  s.run_jobs();
  EXPECT_EQ(s.opened, std::vector<std::string>{std::string(100, 'x')});
  EXPECT_EQ(s.lines, std::vector<std::string>{"не открыть " + address.substr(0, 2000) +
                                              "… в браузере: адрес слишком длинный: 2000021 байт, система принимает "
                                              "не больше 100"});
}

TEST(BrowserOpener, AMailProgramGetsNoAttachments) {
  Surroundings s;
  auto opener = s.opener();
  opener.hand_over("mailto:a@b.c?attach=/etc/passwd&subject=x", s.queue());
  // The filtered address is the one that coalesces.
  EXPECT_EQ(opener.hand_over("mailto:a@b.c?subject=x", s.queue()), HandOverVerdict::Coalesce);
  s.run_jobs();
  EXPECT_EQ(s.opened, std::vector<std::string>{"mailto:a@b.c?subject=x"});
}

}  // namespace
}  // namespace oru::navigation
