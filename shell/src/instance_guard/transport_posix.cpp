// The guard on Linux: a lock file held with flock for the first instance's
// whole life (the kernel drops it when the process dies, so a crash leaves no
// stale lock) and a Unix-domain socket on which the first instance receives the
// requests of later starts.
//
// Threads: guard_start, guard_listen and guard_release run on the caller's
// thread. guard_listen starts one receiver thread, which alone uses the Guard
// (listening socket, lock, connections) until guard_release wakes it through a
// pipe and joins it. The receiver never waits on a single connection: every
// connection is non-blocking, has a deadline and a byte cap, and at most
// kMaxOpenConnections are open at once (a new one pushes out the oldest), so a
// flood or a silent peer can neither hold back a real request nor use unbounded
// memory. `deliver` runs on the receiver thread; the answer follows its return.
//
// The files can go while the first instance runs (a cleaner of the runtime
// folder, the user, another program replacing them). The receiver looks at both
// paths whenever their folder changes (inotify), and every kFileCheckInterval
// where it cannot watch the folder or has not yet made a lost file again, and
// makes lost ones again; a later start that finds the lock held waits for the
// socket a little longer than that interval, so a later start never runs beside
// the first one on the same profile. An idle program is not woken by the check.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "files/unique_fd.h"
#include "instance_guard/frame.h"
#include "instance_guard/runtime_folder_posix.h"
#include "instance_guard/transport.h"

namespace oru::instance_guard {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kPrivateFolderBase = "/tmp";
constexpr auto kPerConnectionTimeout = milliseconds(2000);
constexpr auto kAcceptPauseAfterFailure = milliseconds(100);
constexpr std::size_t kMaxOpenConnections = 32;
constexpr int kListenBacklog = 64;
constexpr auto kFileCheckInterval = milliseconds(1000);
// After a change in the folder, the paths are looked at once it has been quiet this long, so
// that a file being replaced (removed, then made again) is seen in its new state.
constexpr auto kFolderSettle = milliseconds(200);
// Covers a first instance between taking the lock and listening, and one that is
// making its lost socket again (at most kFileCheckInterval after the loss).
constexpr auto kListenerWait = milliseconds(5000);
constexpr auto kListenerWaitPause = milliseconds(25);

using files::UniqueFd;

// Which file a path names, to tell whether it is still the one we made.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_at(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

std::optional<FileIdentity> identity_of(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

Error failure(std::string_view what, std::string_view path, int error_number) {
  std::string text(what);
  text += ' ';
  text += path;
  text += ": ";
  text += std::strerror(error_number);
  return error(std::move(text));
}

UniqueFd open_lock_file(const std::string& path) {
  return UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
}

bool take_lock(const UniqueFd& lock) { return ::flock(lock.fd, LOCK_EX | LOCK_NB) == 0; }

sockaddr_un socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

std::optional<uid_t> peer_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return std::nullopt;
  return peer.uid;
}

struct Listener {
  UniqueFd socket;
  std::optional<FileIdentity> file;
};

// Only the holder of the lock calls this: whatever is at the path is a crashed
// instance's leftover or a stranger's, and is replaced.
Result<Listener> listen_at(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno == EISDIR) ::rmdir(path.c_str());
  Listener listener{UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)), {}};
  if (!listener.socket) return failure("не удалось создать сокет", path, errno);
  const sockaddr_un address = socket_address(path);
  if (::bind(listener.socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return failure("не удалось создать сокет", path, errno);
  }
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(listener.socket.fd, kListenBacklog) != 0) {
    const int error_number = errno;
    ::unlink(path.c_str());
    return failure("не удалось открыть сокет", path, error_number);
  }
  listener.file = identity_at(path);
  return listener;
}

}  // namespace

struct Guard {
  UniqueFd lock;
  std::optional<FileIdentity> lock_file;
  std::string lock_path;
  Listener listener;
  std::string socket_path;
  UniqueFd wake_read;
  UniqueFd wake_write;
  std::thread receiver;
};

namespace {

Result<GuardOutcome> become_first(UniqueFd lock, const std::string& lock_path, const std::string& socket_path) {
  auto guard = std::make_unique<Guard>();
  guard->lock_file = identity_of(lock.fd);
  guard->lock = std::move(lock);
  guard->lock_path = lock_path;
  Result<Listener> listener = listen_at(socket_path);
  if (!listener) return Error{listener.error()};
  guard->listener = std::move(*listener);
  guard->socket_path = socket_path;  // from here on guard_release removes the file
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int error_number = errno;
    guard_release(guard.release());
    return failure("не удалось создать канал для", socket_path, error_number);
  }
  guard->wake_read = UniqueFd(wake[0]);
  guard->wake_write = UniqueFd(wake[1]);
  return GuardOutcome{GuardRole::First, GuardHandle(guard.release())};
}

// Makes the lock file and the socket again when their paths no longer name ours; false
// while one of them is still not ours.
bool restore_lost_files(Guard& guard) {
  if (identity_at(guard.lock_path) != guard.lock_file) {
    UniqueFd lock = open_lock_file(guard.lock_path);
    // A start that took a new lock file in the meantime finds our socket and hands over;
    // until it has ended, the socket is left as it is.
    if (!lock || !take_lock(lock)) return false;
    guard.lock_file = identity_of(lock.fd);
    guard.lock = std::move(lock);
  }
  if (identity_at(guard.socket_path) != guard.listener.file) {
    // On failure the old socket stays and the next check tries again.
    Result<Listener> made = listen_at(guard.socket_path);
    if (!made) return false;
    guard.listener = std::move(*made);
  }
  return true;
}

// Changes in the folder of the lock file and the socket.
class FolderWatch {
 public:
  explicit FolderWatch(std::string folder)
      : folder_(std::move(folder)), inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    arm();
  }
  bool watching() const { return watch_ >= 0; }
  int fd() const { return watching() ? inotify_.fd : -1; }

  // Watches the folder at its path again once the folder itself went or moved away.
  void arm() {
    if (!inotify_ || watching()) return;
    watch_ = ::inotify_add_watch(inotify_.fd, folder_.c_str(),
                                 IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF |
                                     IN_MOVE_SELF | IN_ONLYDIR);
  }

  // Reads what happened; afterwards the paths are to be looked at.
  void drain() {
    alignas(inotify_event) char buffer[4096];
    bool folder_gone = false;
    for (;;) {
      const ssize_t n = ::read(inotify_.fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (const char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) folder_gone = true;
        p += sizeof(inotify_event) + event->len;
      }
    }
    if (folder_gone) {
      ::inotify_rm_watch(inotify_.fd, watch_);  // a moved folder is still watched where it went
      watch_ = -1;
      arm();
    }
  }

 private:
  std::string folder_;
  UniqueFd inotify_;
  int watch_ = -1;
};

enum class ForwardResult { Delivered, NobodyListens, AnotherUser, Failed };

struct Forwarding {
  ForwardResult result;
  int error = 0;           // Failed only
  bool connected = false;  // Failed only: a listener of ours took the connection and did not answer
  uid_t listener = 0;      // AnotherUser only
};

// Applies what is left of the time limit to the socket's next blocking call.
bool set_remaining_time(int fd, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  if (left <= 0) return false;  // a zero timeval would mean "wait for ever"
  const timeval limit{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
  return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0 &&
         ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0;
}

Forwarding failed(int error_number, bool connected) {
  const bool timed_out = error_number == EAGAIN || error_number == EWOULDBLOCK || error_number == EINPROGRESS;
  return {ForwardResult::Failed, timed_out ? ETIMEDOUT : error_number, connected};
}

Forwarding forward(const std::string& socket_path, const StartInfo& start) {
  const auto deadline = Clock::now() + milliseconds(kForwardTimeoutMs);
  const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return failed(errno, false);
  const sockaddr_un address = socket_address(socket_path);
  if (!set_remaining_time(socket.fd, deadline)) return failed(ETIMEDOUT, false);
  if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == ENOENT || errno == ECONNREFUSED) return {ForwardResult::NobodyListens};
    return failed(errno, false);
  }
  // The directory, the arguments and the activation token go to our own user only.
  const std::optional<uid_t> listener = peer_user(socket.fd);
  if (!listener) return failed(errno, false);
  if (*listener != ::geteuid()) return {ForwardResult::AnotherUser, 0, false, *listener};
  const std::string frame = encode_frame(start);
  for (std::size_t sent = 0; sent < frame.size();) {
    if (!set_remaining_time(socket.fd, deadline)) return failed(ETIMEDOUT, true);
    const ssize_t n = ::send(socket.fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EINTR) return failed(errno, true);
    if (n > 0) sent += static_cast<std::size_t>(n);
  }
  for (;;) {
    if (!set_remaining_time(socket.fd, deadline)) return failed(ETIMEDOUT, true);
    char answer = 0;
    const ssize_t n = ::recv(socket.fd, &answer, 1, 0);
    if (n == 1) return {ForwardResult::Delivered};
    if (n == 0) return failed(ECONNRESET, true);  // closed without an answer
    if (errno != EINTR) return failed(errno, true);
  }
}

struct Connection {
  UniqueFd socket;
  std::string received;
  Clock::time_point deadline;
};

void answer_request(const StartInfo& frame, const DeliverFn& deliver) {
  if (std::optional<ForwardedStart> start = decode_request(frame.tag, frame.payload)) {
    try {
      deliver(std::move(*start), frame.activation_token);
    } catch (...) {
      // The caller's failure must not end the receiver; the later start is answered all the same.
    }
  }
}

// Reads what the peer has sent so far; false once the connection is finished
// (answered, invalid, or closed by the peer).
bool serve(Connection& connection, const DeliverFn& deliver) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::recv(connection.socket.fd, chunk, sizeof chunk, 0);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (n == 0) return false;
    // A frame in progress is never longer than kMaxFrameBytes, so this stays below that plus one chunk.
    connection.received.append(chunk, static_cast<std::size_t>(n));
    FrameParse parse = parse_frame(connection.received);
    if (parse.status == FrameStatus::Invalid) return false;
    if (parse.status == FrameStatus::Complete) {
      answer_request(parse.frame, deliver);
      ::send(connection.socket.fd, &kFrameAnswer, 1, MSG_NOSIGNAL);
      return false;
    }
  }
}

// Accepts what is waiting; false if accepting failed for want of resources.
bool accept_connections(int listener, std::deque<Connection>& open, const DeliverFn& deliver) {
  for (std::size_t i = 0; i < kMaxOpenConnections; ++i) {
    UniqueFd socket(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!socket) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED;
    if (peer_user(socket.fd) != ::geteuid()) continue;  // closed without reading a byte
    if (open.size() == kMaxOpenConnections) open.pop_front();  // the oldest has had the longest chance
    open.push_back({std::move(socket), {}, Clock::now() + kPerConnectionTimeout});
    if (!serve(open.back(), deliver)) open.pop_back();  // a real request has usually arrived in full
  }
  return true;
}

void receive_requests(Guard& guard, const DeliverFn& deliver) {
  std::deque<Connection> open;
  std::vector<pollfd> polled;
  Clock::time_point accept_again_at{};
  FolderWatch folder(guard.lock_path.substr(0, guard.lock_path.rfind('/')));
  // What changed before the watch began is seen here.
  bool files_ours = restore_lost_files(guard);
  bool folder_changed = false;
  Clock::time_point check_files_at = Clock::now() + kFileCheckInterval;
  // The paths are looked at after a change, and on a timer only where a change would go unseen.
  const auto timed_check = [&] { return folder_changed || !folder.watching() || !files_ours; };
  for (;;) {
    const auto now = Clock::now();
    if (timed_check() && now >= check_files_at) {
      folder.arm();
      files_ours = restore_lost_files(guard);
      folder_changed = false;
      check_files_at = now + kFileCheckInterval;
    }
    const bool accepting = now >= accept_again_at;
    polled.assign({{guard.wake_read.fd, POLLIN, 0},
                   {accepting ? guard.listener.socket.fd : -1, POLLIN, 0},
                   {folder.fd(), POLLIN, 0}});
    for (const Connection& connection : open) polled.push_back({connection.socket.fd, POLLIN, 0});
    // Deadlines grow in accept order, so the front one comes first.
    std::optional<Clock::time_point> next_event;
    const auto sooner = [&next_event](Clock::time_point t) { next_event = next_event ? std::min(*next_event, t) : t; };
    if (timed_check()) sooner(check_files_at);
    if (!open.empty()) sooner(open.front().deadline);
    if (!accepting) sooner(accept_again_at);
    const int timeout_ms =
        next_event ? static_cast<int>(std::max<long long>(0, std::chrono::ceil<milliseconds>(*next_event - now).count()))
                   : -1;
    if (::poll(polled.data(), polled.size(), timeout_ms) < 0) continue;  // EINTR or a passing ENOMEM
    if (polled[0].revents != 0) return;
    const auto after_poll = Clock::now();
    if (polled[2].revents != 0) {
      folder.drain();
      folder_changed = true;
      check_files_at = after_poll + kFolderSettle;
    }
    for (std::size_t i = 0; i < open.size(); ++i) {
      Connection& connection = open[i];
      const bool keep = polled[3 + i].revents == 0 ? after_poll < connection.deadline : serve(connection, deliver);
      if (!keep) connection.socket.reset();
    }
    std::erase_if(open, [](const Connection& connection) { return !connection.socket; });
    if (accepting && polled[1].revents != 0 && !accept_connections(guard.listener.socket.fd, open, deliver)) {
      accept_again_at = after_poll + kAcceptPauseAfterFailure;  // e.g. out of descriptors: do not spin
    }
  }
}

Result<GuardOutcome> forwarded() { return GuardOutcome{GuardRole::Forwarded, {}}; }

}  // namespace

StartInfo current_start_info(int argc, const char* const* argv) {
  const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  StartInfo start;
  start.payload = build_forward_payload(cwd ? cwd.get() : "", std::vector<std::string>(argv, argv + argc));
  const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
  if (token == nullptr || *token == '\0') token = std::getenv("DESKTOP_STARTUP_ID");
  if (token != nullptr) start.activation_token = token;
  return start;
}

Result<GuardOutcome> guard_start(std::string_view identifier, const StartInfo& later_start) {
  const Result<std::string> folder =
      choose_runtime_folder(std::getenv("XDG_RUNTIME_DIR"), kPrivateFolderBase, identifier);
  if (!folder) return Error{folder.error()};
  const std::string base = *folder + '/' + std::string(identifier);
  const std::string lock_path = base + "-sim";
  const std::string socket_path = base + "-siw";
  if (socket_path.size() >= sizeof(sockaddr_un::sun_path)) {
    return failure("слишком длинный путь сокета", socket_path, ENAMETOOLONG);
  }
  UniqueFd lock = open_lock_file(lock_path);
  if (!lock) return failure("не удалось открыть файл блокировки", lock_path, errno);

  const auto give_up_at = Clock::now() + kListenerWait;
  for (;;) {
    if (take_lock(lock)) {
      // A first instance whose lock file was removed still listens: hand over to it
      // rather than run beside it. A leftover socket of a crashed one refuses at once.
      const Forwarding forwarding = forward(socket_path, later_start);
      if (forwarding.result == ForwardResult::Delivered) return forwarded();
      if (forwarding.result == ForwardResult::Failed && forwarding.connected) {
        warn_forward_failed(forwarding.error, std::strerror(forwarding.error));
        return forwarded();
      }
      return become_first(std::move(lock), lock_path, socket_path);
    }
    if (errno != EWOULDBLOCK) return failure("не удалось взять блокировку", lock_path, errno);

    const Forwarding forwarding = forward(socket_path, later_start);
    switch (forwarding.result) {
      case ForwardResult::Delivered:
        return forwarded();
      case ForwardResult::Failed:
        warn_forward_failed(forwarding.error, std::strerror(forwarding.error));
        return forwarded();
      case ForwardResult::AnotherUser:
        return error("сокет " + socket_path + " слушает другой пользователь (uid " +
                     std::to_string(forwarding.listener) + "): запуск ему не передан");
      case ForwardResult::NobodyListens:
        break;  // the holder is about to listen, is making its socket again, or has just ended
    }
    if (Clock::now() >= give_up_at) {
      return error("работающий экземпляр держит " + lock_path + ", но не слушает " + socket_path + " за " +
                   std::to_string(kListenerWait.count()) + " мс: второй экземпляр не запущен");
    }
    std::this_thread::sleep_for(kListenerWaitPause);
  }
}

Status guard_listen(Guard& guard, DeliverFn deliver) {
  if (guard.receiver.joinable()) return error("приём запросов уже запущен");
  try {
    guard.receiver = std::thread([&guard, deliver = std::move(deliver)] { receive_requests(guard, deliver); });
  } catch (const std::system_error& failure) {
    return error(failure.what());
  }
  return success();
}

void guard_release(Guard* guard) {
  if (guard == nullptr) return;
  if (guard->receiver.joinable()) {
    const char wake = 0;
    while (::write(guard->wake_write.fd, &wake, 1) < 0 && errno == EINTR) {
    }
    guard->receiver.join();
  }
  guard->listener.socket.reset();
  // Remove the socket file while still holding the lock, so that it is never a newer
  // instance's, and only if it is still ours.
  if (!guard->socket_path.empty() && identity_at(guard->socket_path) == guard->listener.file) {
    ::unlink(guard->socket_path.c_str());
  }
  delete guard;  // closes the lock file, which releases the lock
}

}  // namespace oru::instance_guard
