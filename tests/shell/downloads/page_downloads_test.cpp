/*
 * Plays scripts of page events into PageDownloads and checks the answers and the lines that
 * result. Small helpers build the steps, apply carries out one of them and puts its outcome into
 * words, and the first test compares those words with the script's. A request draws on what was
 * logged about who asked, on the gate's limits and on the tracker's lines, so a script shows how
 * these act together. The other two tests look directly at the request log and at one line's
 * progress and folder.
 */
#include "downloads/page_downloads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oru::downloads {
namespace {

constexpr const char* kSitePage = "https://games.example/table/7";
constexpr const char* kSite = "https://games.example/";
constexpr const char* kFrame = "https://ads.example/banner";

// One report to the page's downloads and its answer as text: "ignore", "refuse (skipped n)",
// "restart", "start <line> <name>" for a request; what an end, a retry or a cancel gives ("-":
// nothing); a line's state ("running", "saved", "failed", "gone"); not looked at where none is
// given. Time moves only by waits.
struct Step {
  enum Kind { Document, Frame, Request, Act, Wait, StagingFailed, End, Retry, Cancel, State };
  Kind kind;
  std::string address;    // Document, Frame, Request
  std::string requester;  // Document, Frame; Request: the suggested name
  // Wait keeps its milliseconds here too.
  std::uint64_t number = 0;  // Request, StagingFailed, End: the engine's id; Retry, Cancel: the line
  std::string answer;
  EngineEnd end = EngineEnd::Completed;
};

// These helpers fill Step by position: kind, address, requester, number, answer, end. Moving a
// field means changing all of them.
Step document(std::string address, std::string requester) { return {Step::Document, std::move(address), std::move(requester)}; }
Step frame(std::string address, std::string requester) { return {Step::Frame, std::move(address), std::move(requester)}; }
Step request(DownloadId id, std::string address, std::string name, std::string answer) {
  return {Step::Request, std::move(address), std::move(name), id, std::move(answer)};
}
Step act() { return {Step::Act}; }
// The time travels as an unsigned number and is cast back in apply.
Step wait(std::int64_t ms) { return {Step::Wait, {}, {}, static_cast<std::uint64_t>(ms)}; }
Step staging_failed(DownloadId id) { return {Step::StagingFailed, {}, {}, id}; }
Step state(RowKey row, std::string answer) { return {Step::State, {}, {}, row, std::move(answer)}; }
Step end(DownloadId id, EngineEnd how, std::string answer) { return {Step::End, {}, {}, id, std::move(answer), how}; }
Step retry(RowKey row, std::string answer) { return {Step::Retry, {}, {}, row, std::move(answer)}; }
Step cancel(RowKey row, std::string answer) { return {Step::Cancel, {}, {}, row, std::move(answer)}; }

std::string state_of(const PageDownloads& downloads, RowKey key) {
  // Keys are looked up by search; a key without a line reads "gone", and a state that is neither
  // Running nor Saved reads "failed".
  for (const Row& row : downloads.tracker().rows())
    if (row.key == key)
      return row.state == RowState::Running ? "running" : row.state == RowState::Saved ? "saved" : "failed";
  return "gone";
}

// `now_ms` belongs to the caller and carries over from step to step.
std::string apply(PageDownloads& downloads, std::int64_t& now_ms, const Step& step) {
  switch (step.kind) {
    case Step::Document:
    case Step::Frame:
      // Only notes who asked for which address; the gate is not consulted until the engine's own
      // request arrives.
      downloads.requests().requested(step.kind == Step::Frame, step.address, step.requester, kSitePage);
      return "-";
    case Step::Request: {
      // For this kind of step `step.requester` holds the suggested file name.
      const RequestAnswer answer =
          downloads.requested(static_cast<DownloadId>(step.number), step.address, step.requester, kSitePage, now_ms);
      switch (answer.kind) {
        case RequestAnswer::Ignore: return "ignore";
        // Read after the request, so the count includes this refusal: the first one gives "skipped
        // 1".
        case RequestAnswer::Refuse: return "refuse (skipped " + std::to_string(downloads.tracker().skipped_count()) + ")";
        case RequestAnswer::Restart: return "restart";
        // Shows the name the download was given, which may differ from the suggested one:
        // "../../game.pgn" becomes "game.pgn".
        case RequestAnswer::Start: return "start " + std::to_string(answer.row) + " " + answer.name;
      }
      return "?";
    }
    case Step::Act: downloads.player_acted(now_ms); return "-";
    case Step::Wait: now_ms += static_cast<std::int64_t>(step.number); return "-";
    case Step::StagingFailed: downloads.staging_failed(static_cast<DownloadId>(step.number), "no room"); return "-";
    case Step::State: return state_of(downloads, step.number);
    case Step::End: {
      // The same failure is passed whatever the end, since the scripts compare only what becomes
      // of the file and on which line.
      const Ending ending = downloads.ended(static_cast<DownloadId>(step.number), step.end, Failure::NetworkFailed);
      if (!ending.row) return "discard";
      return (ending.kind == Ending::Publish ? "publish " : "discard ") + std::to_string(*ending.row);
    }
    case Step::Retry: {
      // A retry only hands back the address to ask for. The engine's new request is a step of its
      // own in the script, with a new id.
      const auto again = downloads.tracker().retry(step.number, now_ms);
      return again ? "ask " + again->address : "-";
    }
    case Step::Cancel: {
      // Gives an id only if the engine has a download to stop. After a retry whose request has not
      // come yet there is none, hence "-"; the cancel still withdraws the retry, so the next
      // request for that address gets a new line.
      const auto id = downloads.tracker().cancel(step.number);
      return id ? "cancel " + std::to_string(*id) : "-";
    }
  }
  return "?";
}

TEST(PageDownloads, RequestsBecomeLinesAsTheRulesSay) {
  const struct {
    const char* name;
    // Lines count from 1 in each script. A retry goes on in its old line, while a fresh request
    // for the same address takes the next: "start 1 a", then "start 2 a".
    std::vector<Step> steps;
  } cases[] = {
      {"the site's link starts under its safe name",
       {document("https://games.example/files/a", kSite),
        request(1, "https://games.example/files/a", "../../game.pgn", "start 1 game.pgn")}},
      {"the engine's restart of a running download goes on in its folder",
       {request(1, "https://games.example/a", "a", "start 1 a"), request(1, "https://games.example/a", "a", "restart")}},
      {"a frame of another origin without the player's act: not even counted",
       {frame(kFrame, kSite), document("https://ads.example/f", kFrame),
        request(1, "https://ads.example/f", "f", "ignore"), request(2, "https://ads.example/g", "g", "ignore")}},
      {"a frame right after the player's act: one file",
       {frame(kFrame, kSite), document("https://ads.example/f", kFrame), document("https://ads.example/g", kFrame),
        act(), request(1, "https://ads.example/f", "f", "start 1 f"), request(2, "https://ads.example/g", "g", "ignore")}},
      {"the same address twice at once: the second is skipped",
       {request(1, "https://games.example/a", "a", "start 1 a"),
        request(2, "https://games.example/a", "a", "refuse (skipped 1)")}},
      {"an end frees the address for the gate",
       {request(1, "https://games.example/a", "a", "start 1 a"), end(1, EngineEnd::Completed, "publish 1"),
        request(2, "https://games.example/a", "a", "start 2 a")}},
      {"a download that got no temporary folder fails and frees the address",
       {request(1, "https://games.example/a", "a", "start 1 a"), staging_failed(1), state(1, "failed"),
        request(2, "https://games.example/a", "a", "start 2 a")}},
      {"a retry is the player's: a frame's address goes again without a new act, on its line",
       {frame(kFrame, kSite), document("https://ads.example/f", kFrame), act(),
        request(1, "https://ads.example/f", "f", "start 1 f"), end(1, EngineEnd::Interrupted, "discard 1"),
        wait(kGestureMs + 1), retry(1, "ask https://ads.example/f"),
        request(2, "https://ads.example/f", "f", "start 1 f")}},
      {"a retry that the gate refuses fails again and is counted",
       {request(1, "https://games.example/a", "a", "start 1 a"), request(2, "https://games.example/b", "b", "start 2 b"),
        request(3, "https://games.example/c", "c", "start 3 c"), end(1, EngineEnd::Interrupted, "discard 1"),
        request(4, "https://games.example/d", "d", "start 4 d"), retry(1, "ask https://games.example/a"),
        request(5, "https://games.example/a", "a", "refuse (skipped 1)"), state(1, "failed")}},
      {"a retry that gets no temporary folder fails on its line and frees the address",
       {request(1, "https://games.example/a", "a", "start 1 a"), end(1, EngineEnd::Interrupted, "discard 1"),
        retry(1, "ask https://games.example/a"), request(2, "https://games.example/a", "a", "start 1 a"),
        staging_failed(2), state(1, "failed"), request(3, "https://games.example/a", "a", "start 2 a")}},
      {"a request the engine makes for a running download's address is not a retry's",
       {request(1, "https://games.example/a", "a", "start 1 a"), end(1, EngineEnd::Cancelled, "discard 1"),
        retry(1, "ask https://games.example/a"), cancel(1, "-"), request(2, "https://games.example/a", "a", "start 2 a")}},
      {"with a frame of another origin in the page, an address nobody is known to have asked for is the frame's",
       {frame(kFrame, kSite), request(1, "data:,x", "x", "ignore")}},
  };
  for (const auto& c : cases) {
    // A new object for each script, so ids, line numbers, the gate's counts and the log do not
    // carry over.
    PageDownloads downloads;
    std::int64_t now_ms = 1'000'000;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const std::string answer = apply(downloads, now_ms, c.steps[i]);
      // A step without an expected answer is still carried out; it only sets the scene. Steps are
      // counted from 1 in the message.
      if (!c.steps[i].answer.empty()) EXPECT_EQ(answer, c.steps[i].answer) << c.name << ", step " << i + 1;
    }
  }
}

TEST(PageDownloads, TheLogKeepsTheLatestRequesterOfTheLatestAddresses) {
  // Asks who stands for "/a" after a number of later requests. The frame asks first; with `again`
  // the site asks for the same address afterwards and replaces it.
  const auto initiator_after = [](std::size_t other_requests, bool again) {
    RequestLog log;
    log.requested(true, kFrame, kSite, kSitePage);  // the page holds a frame of another origin
    log.requested(false, "https://games.example/a", kFrame, kSitePage);
    if (again) log.requested(false, "https://games.example/a", kSite, kSitePage);
    // Each address is different, so that each takes up a place in the log.
    for (std::size_t i = 0; i < other_requests; ++i)
      log.requested(false, "https://games.example/p" + std::to_string(i), kSite, kSitePage);
    return log.initiator_of("https://games.example/a", kSitePage);
  };
  EXPECT_EQ(initiator_after(0, false), Initiator::OtherOrigin) << "the frame asked";
  EXPECT_EQ(initiator_after(0, true), Initiator::Site) << "the site asked last";
  // kKept - 1 later addresses and "/a" itself just fill the log. One more pushes "/a" out, and
  // since the page holds a frame of another origin, an address without a known requester then
  // counts as that frame's.
  EXPECT_EQ(initiator_after(RequestLog::kKept - 1, true), Initiator::Site) << "still among the latest";
  EXPECT_EQ(initiator_after(RequestLog::kKept, true), Initiator::OtherOrigin) << "forgotten: the frame's, to be safe";

  RequestLog log;
  // Logged with false, as a document and not a frame, so the page still has no frame of another
  // origin and the data: address falls to the site.
  log.requested(false, "https://ads.example/x", kSite, kSitePage);
  EXPECT_EQ(log.initiator_of("data:,x", kSitePage), Initiator::Site) << "a top-level document of another origin is no frame";
}

TEST(PageDownloads, ProgressAndTheFolderOfALine) {
  PageDownloads downloads;
  (void)downloads.requested(1, "https://games.example/a", "a", kSitePage, 0);
  // The reference is read again after each report, so the tracker has to update the line in place;
  // no line is added meanwhile.
  const Row& row = downloads.tracker().rows().front();
  const struct {
    std::int64_t received, total;
    std::uint64_t shown_received;
    std::optional<std::uint64_t> shown_total;
  } reports[] = {{-1, -1, 0, std::nullopt}, {10, 0, 10, std::nullopt}, {10, 100, 10, 100}, {200, 100, 200, 100}};
  for (const auto& r : reports) {
    downloads.progress(1, r.received, r.total);
    EXPECT_EQ(row.received, r.shown_received) << r.received << "/" << r.total;
    EXPECT_EQ(row.total, r.shown_total) << r.received << "/" << r.total;
  }
  EXPECT_EQ(downloads.folder_to_open(row.key), std::nullopt) << "running";
  (void)downloads.ended(1, EngineEnd::Completed, Failure::FileFailed);
  // Completing in the engine comes first; the line gets its final name and folder only here, and
  // the folder can be opened from then on.
  downloads.tracker().saved(row.key, "a", "/home/p/Downloads");
  EXPECT_EQ(downloads.folder_to_open(row.key), "/home/p/Downloads");
  // A key that belongs to no line gives no folder.
  EXPECT_EQ(downloads.folder_to_open(row.key + 1), std::nullopt);
}

}  // namespace
}  // namespace oru::downloads
