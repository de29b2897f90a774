// The Linux guard with real processes, a real lock and real sockets, all in a
// per-test XDG_RUNTIME_DIR.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "instance_guard/frame.h"
#include "instance_guard/transport.h"
#include "probe_output.h"
#include "../support/temp_folder.h"

// POSIX leaves this declaration to the program; spawn_probe copies the inherited environment from
// it.
extern char** environ;

namespace oru::instance_guard {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// The lock and socket file names are built from this, so the test process and the probes must use
// the same one.
constexpr const char* kIdentifier = "com.oru.guard-test";
constexpr const char* kProbe = ORU_GUARD_PROBE;
// Bounds for things that happen at once; only a broken receiver comes near them.
constexpr int kGenerousMs = 30000;

// Owns one descriptor and closes it on destruction; -1 means none. Moving empties the source, so a
// descriptor is closed once.
struct Fd {
  int fd = -1;
  explicit Fd(int owned = -1) : fd(owned) {}
  Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Fd(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A file that does not exist yet reads as empty text, which lets wait_for_output poll before the
// probe has created it.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A pid of -1 means the probe could not be started; wait_for then reports status -1.
struct Child {
  pid_t pid = -1;
  std::string out_path;
  std::string err_path;
};

struct Finished {
  int status = -1;  // exit status, or -1 if it did not exit normally
  std::string out;
  std::string err;
};

// Starts the probe in `cwd` with the environment's guard variables replaced by `env`.
Child spawn_probe(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& cwd,
                  const std::string& output_base) {
  // Output goes to files, not pipes, so a probe cannot block on a full pipe and the test can
  // reread the text while the probe runs.
  Child child{-1, output_base + ".out", output_base + ".err"};
  std::vector<std::string> strings{kProbe};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings, so the vector must not grow or change from here until
  // the spawn.
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    // A token inherited from the desktop session would otherwise reach the probe and upset the
    // cases that expect another token or none.
    const bool ours = entry.starts_with("XDG_RUNTIME_DIR=") || entry.starts_with("XDG_ACTIVATION_TOKEN=") ||
                      entry.starts_with("DESKTOP_STARTUP_ID=");
    if (!ours) env_strings.emplace_back(entry);
  }
  env_strings.insert(env_strings.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Changes the directory in the child only; the test process stays where it is.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, child.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, child.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // posix_spawn returns the error itself, and the pid is not to be relied on after a failure.
  if (posix_spawn(&child.pid, kProbe, &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

Finished wait_for(const Child& child) {
  int status = 0;
  Finished finished;
  // The check on the pid matters: waitpid with -1 would reap whichever child ended first. A probe
  // killed by a signal leaves the status at -1.
  if (child.pid > 0 && ::waitpid(child.pid, &status, 0) == child.pid && WIFEXITED(status)) {
    finished.status = WEXITSTATUS(status);
  }
  finished.out = read_file(child.out_path);
  finished.err = read_file(child.err_path);
  return finished;
}

// Callers include the newline in the text, so a half-written line does not match. Gives up after
// 30 seconds.
bool wait_for_output(const Child& child, const std::string& text) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
  while (read_file(child.out_path).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// With do_connect it is a client. Without it the socket is only bound: the file exists, but
// connections are refused until the caller calls listen. Any failure gives an empty Fd.
Fd unix_socket_at(const std::string& path, bool do_connect) {
  Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and the last byte is never written, so the path stays terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const auto* raw = reinterpret_cast<const sockaddr*>(&address);
  const int result = do_connect ? ::connect(socket.fd, raw, sizeof address) : ::bind(socket.fd, raw, sizeof address);
  // The explicit move is needed because a conditional expression would try to copy, and Fd cannot
  // be copied.
  return result == 0 ? std::move(socket) : Fd();
}

// The order matters: one test passes these values through a child's exit status as 0, 1 and 2.
enum class Reply { Answered, ClosedWithoutAnswer, NothingWithinBound };

Reply await_reply(int fd) {
  pollfd polled{fd, POLLIN, 0};
  // A peer that closes also makes the descriptor readable, so a drop is noticed at once and only
  // silence uses up the bound.
  if (::poll(&polled, 1, kGenerousMs) != 1) return Reply::NothingWithinBound;
  char byte = 0;
  const ssize_t n = ::recv(fd, &byte, 1, 0);
  // End of stream, a reset connection and a byte other than the answer all count as closed without
  // an answer.
  return n == 1 && byte == kFrameAnswer ? Reply::Answered : Reply::ClosedWithoutAnswer;
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;  // the receiver may close early; that is what some cases expect
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

struct Delivery {
  ForwardedStart start;
  std::string token;
  bool operator==(const Delivery&) const = default;
};

// googletest finds this by its name and argument type, and uses it to show deliveries in failed
// comparisons.
void PrintTo(const Delivery& d, std::ostream* os) {
  *os << "{cwd=\"" << d.start.working_directory << "\" args=[";
  for (const std::string& a : d.start.arguments) *os << '"' << a << "\" ";
  *os << "] token=\"" << d.token << "\"}";
}

// Points XDG_RUNTIME_DIR at a fresh 0700 folder, for the test process and for the probes, so that
// guards in both meet at the same lock and socket and do not touch those of the user's session.
class PosixGuard : public testing::Test {
 protected:
  void SetUp() override {
    runtime = temp.text() + "/run";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    // Copied before setenv replaces it. The optional keeps "unset" apart from "set but empty", so
    // TearDown can restore either.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_runtime = old;
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  void TearDown() override {
    if (saved_runtime) {
      ::setenv("XDG_RUNTIME_DIR", saved_runtime->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }

  std::string lock_path() const { return runtime + "/" + kIdentifier + "-sim"; }
  std::string socket_path() const { return runtime + "/" + kIdentifier + "-siw"; }

  // Runs a later start to its end and returns its output. The growing number in the file name
  // keeps one probe's output from overwriting another's.
  Finished run_later(const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {},
                     const std::string& cwd = {}) {
    std::vector<std::string> all{"later", kIdentifier};
    all.insert(all.end(), args.begin(), args.end());
    return wait_for(spawn_probe(all, withRuntime(env), cwd.empty() ? temp.text() : cwd,
                                temp.text() + "/later" + std::to_string(++runs)));
  }
  Child spawn_first() {
    return spawn_probe({"first", kIdentifier}, withRuntime({}), temp.text(), temp.text() + "/first" + std::to_string(++runs));
  }
  std::vector<std::string> withRuntime(std::vector<std::string> env) const {
    // spawn_probe has dropped the inherited value, so this entry is the only one the probe sees.
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    return env;
  }

  // Makes the test process itself the first instance, which lets tests inspect deliveries
  // directly. The caller must keep the handle for as long as the instance should live; an empty
  // handle means the start failed.
  GuardHandle start_listening_first() {
    Result<GuardOutcome> started = guard_start(kIdentifier, {});
    EXPECT_EQ(outcome_name(started), "first");
    if (!started || !started->guard) return {};
    const Status listening = guard_listen(*started->guard, [this](ForwardedStart start, std::string token) {
      // The test thread may be blocked in waitpid while a request arrives, so deliveries come from
      // another thread and need the lock.
      const std::lock_guard lock(mutex);
      deliveries.push_back({std::move(start), std::move(token)});
    });
    EXPECT_TRUE(listening.ok()) << listening.error();
    return std::move(started->guard);
  }
  std::vector<Delivery> taken_deliveries() {
    const std::lock_guard lock(mutex);
    // Leaves the list empty, so the next check counts only what arrived after this one.
    return std::exchange(deliveries, {});
  }
  Fd hold_lock() const {
    // An flock belongs to the open file, not the process, so this conflicts with a guard even in
    // the same process. It lasts until the returned Fd is closed.
    Fd lock(::open(lock_path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    EXPECT_EQ(::flock(lock.fd, LOCK_EX | LOCK_NB), 0);
    return lock;
  }

  test_support::TempFolder temp;
  std::string runtime;
  std::optional<std::string> saved_runtime;
  int runs = 0;
  std::mutex mutex;
  std::vector<Delivery> deliveries;
};

TEST_F(PosixGuard, LaterStartsHandTheirDirectoryArgumentsAndTokenToTheFirst) {
  const GuardHandle first = start_listening_first();
  ASSERT_TRUE(first);
  const std::string cwd = temp.text() + "/каталог";
  ASSERT_TRUE(fs::create_directory(cwd));
  struct TokenCase {
    std::vector<std::string> env;
    std::string token;
  };
  // XDG_ACTIVATION_TOKEN wins when both are set, as in "wayland-3", but an empty one counts as
  // absent, so the fourth case yields "x11-4".
  const TokenCase cases[] = {
      {{"XDG_ACTIVATION_TOKEN=wayland-1"}, "wayland-1"},
      {{"DESKTOP_STARTUP_ID=x11-2"}, "x11-2"},
      {{"XDG_ACTIVATION_TOKEN=wayland-3", "DESKTOP_STARTUP_ID=x11-3"}, "wayland-3"},
      {{"XDG_ACTIVATION_TOKEN=", "DESKTOP_STARTUP_ID=x11-4"}, "x11-4"},
      {{}, ""},
  };
  for (const TokenCase& c : cases) {
    // Covers a space, non-ASCII text, an empty argument and a "|", each of which must arrive
    // unchanged as one argument.
    const Finished later = run_later({"--flag", "Привет, мир", "", "a|b"}, c.env, cwd);
    EXPECT_EQ(later.status, 0);
    EXPECT_EQ(later.out, "forwarded\n");
    EXPECT_EQ(later.err, "");
    // The whole command line is forwarded, program name included: three leading entries and the
    // four given above make seven.
    const Delivery expected{{cwd, {kProbe, "later", kIdentifier, "--flag", "Привет, мир", "", "a|b"}}, c.token};
    // There is no waiting here, so the delivery must already be recorded when the later process
    // exits.
    EXPECT_EQ(taken_deliveries(), std::vector<Delivery>{expected}) << c.token;
  }
}

TEST_F(PosixGuard, LockHeldWithoutListenerFailsAfterABoundedWaitAndTouchesNothing) {
  const Fd lock = hold_lock();
  for (const bool stale_socket_file : {false, true}) {
    if (stale_socket_file) {
      // The Fd is a temporary and closes at the end of the statement, leaving a socket file with
      // nobody behind it.
      ASSERT_TRUE(unix_socket_at(socket_path(), false).fd >= 0);
    }
    const auto started = std::chrono::steady_clock::now();
    const Finished later = run_later();
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(later.status, 0);
    EXPECT_EQ(later.out, "failed: работающий экземпляр держит " + lock_path() + ", но не слушает " + socket_path() +
                             " за 5000 мс: второй экземпляр не запущен\n");
    EXPECT_EQ(later.err, "");
    // It waited for the holder's socket, which may come back at any moment within that time.
    EXPECT_GE(waited, std::chrono::milliseconds(5000));
    // The later start must neither create the file in the first round nor remove it in the second.
    // symlink_status looks at the entry without following links.
    EXPECT_EQ(fs::exists(fs::symlink_status(socket_path())), stale_socket_file);
  }
}

TEST_F(PosixGuard, ALostOrReplacedSocketFileIsMadeAgainAndLaterStartsStillHandOver) {
  const GuardHandle first = start_listening_first();
  ASSERT_TRUE(first);
  struct LossCase {
    const char* name;
    std::function<void(const std::string& path)> lose;
  };
  // Each action leaves the first instance running and its old socket open but unreachable by path,
  // since the file name no longer leads to it.
  const LossCase cases[] = {
      {"removed", [](const std::string& path) { fs::remove(path); }},
      {"replaced by a regular file", [](const std::string& path) {
         fs::remove(path);
         std::ofstream(path) << "x";
       }},
      {"replaced by a socket nobody listens on", [](const std::string& path) {
         fs::remove(path);
         // The result is dropped, which closes the socket and leaves only its file.
         unix_socket_at(path, false);
       }},
      {"replaced by a folder", [](const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
       }},
  };
  for (const LossCase& c : cases) {
    c.lose(socket_path());
    // The case name travels as the last argument, so the check below can tell that this very start
    // arrived.
    const Finished later = run_later({c.name});
    EXPECT_EQ(later.out, "forwarded\n") << c.name << later.err;
    EXPECT_EQ(later.err, "") << c.name;
    const std::vector<Delivery> delivered = taken_deliveries();
    ASSERT_EQ(delivered.size(), 1u) << c.name;
    EXPECT_EQ(delivered[0].start.arguments.back(), c.name);
    // Success alone could come from another route; this shows that a real socket is back at the
    // path.
    EXPECT_TRUE(fs::is_socket(socket_path())) << c.name;
  }
}

TEST_F(PosixGuard, ALostLockFileIsTakenAgainAndAStartMeanwhileHandsOver) {
  const GuardHandle first = start_listening_first();
  ASSERT_TRUE(first);
  // The first instance keeps its lock on the removed file, but that no longer blocks anyone:
  // opening the path again creates a different file with a lock of its own.
  fs::remove(lock_path());
  // This start finds the lock free (a new file), and the first instance still listening.
  const Finished later = run_later({"meanwhile"});
  EXPECT_EQ(later.out, "forwarded\n") << later.err;
  EXPECT_EQ(taken_deliveries().size(), 1u);
  // The first instance locks the new file again.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousMs);
  const auto held_by_another = [this] {
    // Opened without O_CREAT, so a missing file counts as not held and the check does not create
    // the file it is waiting for.
    const Fd lock(::open(lock_path().c_str(), O_RDWR | O_CLOEXEC));
    return lock.fd >= 0 && ::flock(lock.fd, LOCK_EX | LOCK_NB) != 0;  // released at once otherwise
  };
  while (!held_by_another()) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the lock file was not taken again";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(run_later().out, "forwarded\n");
  EXPECT_EQ(taken_deliveries().size(), 1u);
}

TEST_F(PosixGuard, AListenerOfAnotherUserIsSentNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a process of another user";
  // The other user's process holds the lock and listens on the socket path; it binds as root and
  // then changes its user, as a process that got into the folder some other way would look.
  int ready[2];
  // The child writes to this pipe once it is listening, so the later start cannot run too early.
  ASSERT_EQ(::pipe(ready), 0);
  const std::string lock = lock_path();
  const std::string path = socket_path();
  const pid_t child = ::fork();
  // The child leaves through _exit on each path, so it does not run the fixture's clean-up or
  // report test results of its own.
  if (child == 0) {
    const Fd held(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    const Fd listener = unix_socket_at(path, false);
    if (::flock(held.fd, LOCK_EX | LOCK_NB) != 0 || listener.fd < 0) ::_exit(10);
    // Groups must go before the user: after setuid the process no longer has the right to change
    // them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(11);
    // Linux records a listener's credentials at listen, so this has to follow the change of user
    // for the peer to appear as 65534.
    if (::listen(listener.fd, 4) != 0) ::_exit(12);
    if (::write(ready[1], "r", 1) != 1) ::_exit(14);
    pollfd polled{listener.fd, POLLIN, 0};
    if (::poll(&polled, 1, kGenerousMs) != 1) ::_exit(13);  // nobody came
    const Fd connection(::accept(listener.fd, nullptr, nullptr));
    char bytes[256];
    ssize_t received = 0;
    // Reads until the other side closes, so even a single byte sent late is counted.
    for (ssize_t n; (n = ::recv(connection.fd, bytes, sizeof bytes, 0)) > 0;) received += n;
    ::_exit(received == 0 ? 0 : 1);
  }
  ::close(ready[1]);
  char byte = 0;
  // If the child died before writing, the closed pipe makes this read return 0 and the test fails
  // instead of hanging.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);

  const Finished later = run_later({"secret"}, {"XDG_ACTIVATION_TOKEN=token"});
  EXPECT_EQ(later.out, "failed: сокет " + socket_path() +
                           " слушает другой пользователь (uid 65534): запуск ему не передан\n");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // 1 means that bytes arrived; 10 to 14 mean that the child's own setup or its wait for a
  // connection failed.
  EXPECT_EQ(WEXITSTATUS(status), 0) << "0: connected and received nothing";
}

TEST_F(PosixGuard, StaleSocketFileOfACrashedInstanceIsReplaced) {
  ASSERT_TRUE(unix_socket_at(socket_path(), false).fd >= 0);  // bound, then closed: only the file remains
  // Nobody holds the lock, so this start becomes first and must get past the old file to listen.
  const GuardHandle first = start_listening_first();
  const Finished later = run_later({"x"});
  EXPECT_EQ(later.out, "forwarded\n") << later.err;
  EXPECT_EQ(taken_deliveries().size(), 1u);
}

TEST_F(PosixGuard, AfterTheFirstIsKilledTheNextStartBecomesFirst) {
  // A separate process is needed here because SIGKILL would otherwise end the test itself.
  const Child first = spawn_first();
  ASSERT_TRUE(wait_for_output(first, "ready\n"));
  // The test process plays the later start here, handing over a folder and no arguments.
  EXPECT_EQ(outcome_name(guard_start(kIdentifier, {kForwardTag, "/here", ""})), "forwarded");
  EXPECT_TRUE(wait_for_output(first, "delivered\n"));
  ::kill(first.pid, SIGKILL);
  // Once the child is reaped its descriptors are closed, so the kernel has released its lock
  // before the next start tries for it.
  wait_for(first);

  const GuardHandle next = start_listening_first();
  ASSERT_TRUE(next);
  EXPECT_EQ(run_later().out, "forwarded\n");
  EXPECT_EQ(taken_deliveries().size(), 1u);
}

TEST_F(PosixGuard, BadConnectionsAreDroppedAndTheNextRequestIsAnswered) {
  const GuardHandle first = start_listening_first();
  // Connects and sends nothing, and stays open through the whole test to show that one idle peer
  // does not block the others.
  const Fd silent = unix_socket_at(socket_path(), true);
  ASSERT_GE(silent.fd, 0);

  std::string oversized = encode_frame({kForwardTag, "", ""});
  oversized[14] = 0x10;  // claims a 1 MiB payload
  // Far less than the claimed size is sent and the connection stays open, so the receiver has to
  // refuse by the claim, without waiting for the rest.
  oversized += std::string(200000, 'x');
  // The s suffix keeps the zero byte between folder and program; as a plain C string the payload
  // would end at "/d".
  const std::string good = encode_frame({kForwardTag, "/d\0prog"s, ""});
  struct BadCase {
    const char* name;
    std::string bytes;
    bool close_after_sending;
    Reply reply;
  };
  // An unknown tag is the odd one out: the frame is well formed, so it is answered, yet it must
  // not be delivered.
  const BadCase cases[] = {
      {"garbage", "GET / HTTP/1.0\r\n\r\n", false, Reply::ClosedWithoutAnswer},
      {"binary noise", "\x00\xff\x13\x37"s + std::string(70000, '\xAA'), false, Reply::ClosedWithoutAnswer},
      {"oversized", oversized, false, Reply::ClosedWithoutAnswer},
      {"truncated frame", good.substr(0, good.size() - 1), true, Reply::ClosedWithoutAnswer},
      {"unknown tag", encode_frame({9999, "/d\0prog"s, ""}), false, Reply::Answered},
  };
  for (const BadCase& c : cases) {
    const Fd connection = unix_socket_at(socket_path(), true);
    ASSERT_GE(connection.fd, 0) << c.name;
    send_all(connection.fd, c.bytes);
    // Ends only the sending side. The receiver sees that the last byte will not come, while the
    // test can still read its reaction.
    if (c.close_after_sending) ::shutdown(connection.fd, SHUT_WR);
    EXPECT_EQ(await_reply(connection.fd), c.reply) << c.name;
  }
  // Also covers the unknown tag, where an answer was sent but the callback must not have run.
  EXPECT_TRUE(taken_deliveries().empty());

  // The silent connection is still open and holds nothing back.
  const Finished later = run_later({"good"});
  EXPECT_EQ(later.out, "forwarded\n");
  EXPECT_EQ(later.err, "");
  const std::vector<Delivery> delivered = taken_deliveries();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].start.arguments.back(), "good");
  // ...and is closed after its own time-out.
  EXPECT_EQ(await_reply(silent.fd), Reply::ClosedWithoutAnswer);
}

TEST_F(PosixGuard, FloodOfIdleConnectionsDoesNotHoldBackARequest) {
  const GuardHandle first = start_listening_first();
  std::vector<Fd> flood;
  // The vector keeps the connections open until the test ends, and none of them sends a byte.
  for (int i = 0; i < 300; ++i) flood.push_back(unix_socket_at(socket_path(), true));
  const Finished later = run_later();
  EXPECT_EQ(later.out, "forwarded\n");
  EXPECT_EQ(later.err, "");
  EXPECT_EQ(taken_deliveries().size(), 1u);
}

TEST_F(PosixGuard, RequestFromAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a process of another user";
  const GuardHandle first = start_listening_first();
  // Let the other user reach the socket at all, so that only the credential check stands in the way.
  ASSERT_EQ(::chmod(temp.text().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(runtime.c_str(), 0711), 0);
  // Connecting needs write permission on the socket file and search permission on the folders
  // above it, which 0711 gives.
  ASSERT_EQ(::chmod(socket_path().c_str(), 0666), 0);
  // A complete, valid frame, so a refusal cannot be blamed on its form.
  const std::string frame = encode_frame({kForwardTag, "/intruder\0prog"s, ""});
  const std::string path = socket_path();

  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    const Fd connection = unix_socket_at(path, true);
    if (connection.fd < 0) ::_exit(11);
    send_all(connection.fd, frame);
    ::_exit(static_cast<int>(await_reply(connection.fd)));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The expected status is 1. 0 would mean the request was answered, 2 that nothing happened in
  // time, and 10 or 11 that the child's setup failed.
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(Reply::ClosedWithoutAnswer));
  EXPECT_TRUE(taken_deliveries().empty());

  // A later start uses the runtime folder only while it is private again.
  ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
  EXPECT_EQ(run_later().out, "forwarded\n");
  EXPECT_EQ(taken_deliveries().size(), 1u);
}

TEST_F(PosixGuard, LaterStartGivesUpWhenTheFirstDoesNotAnswer) {
  const Fd lock = hold_lock();
  const Fd never_accepting = unix_socket_at(socket_path(), false);
  // The kernel completes connections for a listening socket even if nobody accepts them, so the
  // later start can connect but gets no answer.
  ASSERT_EQ(::listen(never_accepting.fd, 4), 0);
  const Finished later = run_later();
  EXPECT_EQ(later.status, 0);
  // The outcome is still "forwarded" although no answer came: the lock is held, so this start does
  // not become a second instance. The failure shows only in the error output.
  EXPECT_EQ(later.out, "forwarded\n");
  EXPECT_EQ(later.err, "единственный экземпляр: не удалось передать запуск работающему экземпляру за 10000 мс (ошибка " +
                           std::to_string(ETIMEDOUT) + ": " + std::strerror(ETIMEDOUT) + ")\n");
}

TEST_F(PosixGuard, ReleaseRemovesTheSocketAndGivesUpTheLock) {
  GuardHandle first = start_listening_first();
  ASSERT_TRUE(first);
  // A second listener on the same guard is refused, and the first one keeps running.
  EXPECT_EQ(guard_listen(*first, [](ForwardedStart, std::string) {}).error(), "приём запросов уже запущен");
  first.reset();
  // Checked right after the reset, so the socket file must be gone by the time the release
  // returns.
  EXPECT_FALSE(fs::exists(fs::symlink_status(socket_path())));
  {
    const Fd lock = hold_lock();  // fails the test if the lock were still held
  }
  Result<GuardOutcome> again = guard_start(kIdentifier, {});
  ASSERT_EQ(outcome_name(again), "first");
  again->guard.reset();  // never listened: releasing must not wait for a receiver
  // The outcome is a temporary, so its guard is released at the end of the statement.
  EXPECT_EQ(outcome_name(guard_start(kIdentifier, {})), "first");
}

TEST_F(PosixGuard, SocketPathTooLongFails) {
  // A Unix socket address on Linux holds 108 bytes including the terminator; 100 letters plus the
  // folders and the file name go beyond that.
  const std::string deep = runtime + "/" + std::string(100, 'd');
  // Mode 0700 keeps the folder acceptable as a runtime folder, so the length is what makes the
  // start fail.
  ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
  ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
  const Result<GuardOutcome> started = guard_start(kIdentifier, {});
  ASSERT_FALSE(started.ok());
  EXPECT_NE(started.error().find(deep), std::string::npos) << started.error();
}

}  // namespace
}  // namespace oru::instance_guard
