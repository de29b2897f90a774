// The guard on Linux: a lock file held with flock for the first instance's
// whole life (the kernel drops it when the process dies, so a crash leaves no
// stale lock) and a Unix-domain socket on which the first instance receives the
// requests of later starts.
//
// Threads: guard_start, guard_listen and guard_release run on the caller's
// thread. guard_listen starts one receiver thread, which alone uses the
// listening socket and its connections until guard_release wakes it through a
// pipe and joins it. The receiver never waits on a single connection: every
// connection is non-blocking, has a deadline and a byte cap, and at most
// MAX_OPEN_CONNECTIONS are open at once (a new one pushes out the oldest), so a
// flood or a silent peer can neither hold back a real request nor use unbounded
// memory. `deliver` runs on the receiver thread; the answer follows its return.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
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
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "instance_guard/frame.h"
#include "instance_guard/runtime_folder_posix.h"
#include "instance_guard/transport.h"

namespace oru::instance_guard {

namespace {
constexpr int LISTENER_WAIT_TRIES = 20;
constexpr auto LISTENER_WAIT_PAUSE = std::chrono::milliseconds(25);
}  // namespace
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* PRIVATE_FOLDER_BASE = "/tmp";
constexpr auto PER_CONNECTION_TIMEOUT = std::chrono::milliseconds(2000);
constexpr auto ACCEPT_PAUSE_AFTER_FAILURE = std::chrono::milliseconds(100);
constexpr std::size_t MAX_OPEN_CONNECTIONS = 32;
constexpr int LISTEN_BACKLOG = 64;

struct UniqueFd {
  int fd = -1;
  UniqueFd() = default;
  explicit UniqueFd(int owned) : fd(owned) {}
  UniqueFd(UniqueFd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset();
    fd = std::exchange(other.fd, -1);
    return *this;
  }
  ~UniqueFd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  explicit operator bool() const { return fd >= 0; }
};

std::string failure(std::string_view what, std::string_view path, int error) {
  std::string text(what);
  text += ' ';
  text += path;
  text += ": ";
  text += std::strerror(error);
  return text;
}

bool take_lock(const UniqueFd& lock) { return ::flock(lock.fd, LOCK_EX | LOCK_NB) == 0; }

sockaddr_un socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

}  // namespace

struct Guard {
  UniqueFd lock;
  UniqueFd listener;
  UniqueFd wake_read;
  UniqueFd wake_write;
  std::string socket_path;
  std::thread receiver;
};

namespace {

GuardOutcome become_first(UniqueFd lock, const std::string& socket_path) {
  // We hold the lock, so a socket file here is a crashed instance's leftover.
  ::unlink(socket_path.c_str());
  auto guard = std::make_unique<Guard>();
  guard->lock = std::move(lock);
  guard->listener = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!guard->listener) return {GuardRole::Failed, {}, failure("не удалось создать сокет", socket_path, errno)};
  const sockaddr_un address = socket_address(socket_path);
  if (::bind(guard->listener.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return {GuardRole::Failed, {}, failure("не удалось создать сокет", socket_path, errno)};
  }
  guard->socket_path = socket_path;  // from here on guard_release removes the file
  if (::chmod(socket_path.c_str(), 0600) != 0 || ::listen(guard->listener.fd, LISTEN_BACKLOG) != 0) {
    const int error = errno;
    guard_release(guard.release());
    return {GuardRole::Failed, {}, failure("не удалось открыть сокет", socket_path, error)};
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int error = errno;
    guard_release(guard.release());
    return {GuardRole::Failed, {}, failure("не удалось создать канал для", socket_path, error)};
  }
  guard->wake_read = UniqueFd(wake[0]);
  guard->wake_write = UniqueFd(wake[1]);
  return {GuardRole::First, GuardHandle(guard.release()), {}};
}

enum class ForwardResult { Delivered, NobodyListens, Failed };

struct Forwarding {
  ForwardResult result;
  int error = 0;  // Failed only
};

// Applies what is left of the time limit to the socket's next blocking call.
bool set_remaining_time(int fd, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
  if (left <= 0) return false;  // a zero timeval would mean "wait for ever"
  const timeval limit{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
  return ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0 &&
         ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0;
}

Forwarding failed(int error) {
  const bool timed_out = error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS;
  return {ForwardResult::Failed, timed_out ? ETIMEDOUT : error};
}

Forwarding forward(const std::string& socket_path, const StartInfo& start) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(FORWARD_TIMEOUT_MS);
  const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return failed(errno);
  const sockaddr_un address = socket_address(socket_path);
  if (!set_remaining_time(socket.fd, deadline)) return failed(ETIMEDOUT);
  if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == ENOENT || errno == ECONNREFUSED) return {ForwardResult::NobodyListens};
    return failed(errno);
  }
  const std::string frame = encode_frame(start);
  for (std::size_t sent = 0; sent < frame.size();) {
    if (!set_remaining_time(socket.fd, deadline)) return failed(ETIMEDOUT);
    const ssize_t n = ::send(socket.fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EINTR) return failed(errno);
    if (n > 0) sent += static_cast<std::size_t>(n);
  }
  for (;;) {
    if (!set_remaining_time(socket.fd, deadline)) return failed(ETIMEDOUT);
    char answer = 0;
    const ssize_t n = ::recv(socket.fd, &answer, 1, 0);
    if (n == 1) return {ForwardResult::Delivered};
    if (n == 0) return failed(ECONNRESET);  // closed without an answer
    if (errno != EINTR) return failed(errno);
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
    // A frame in progress is never longer than MAX_FRAME_BYTES, so this stays below that plus one chunk.
    connection.received.append(chunk, static_cast<std::size_t>(n));
    FrameParse parse = parse_frame(connection.received);
    if (parse.status == FrameStatus::Invalid) return false;
    if (parse.status == FrameStatus::Complete) {
      answer_request(parse.frame, deliver);
      ::send(connection.socket.fd, &FRAME_ANSWER, 1, MSG_NOSIGNAL);
      return false;
    }
  }
}

bool same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// Accepts what is waiting; false if accepting failed for want of resources.
bool accept_connections(int listener, std::deque<Connection>& open, const DeliverFn& deliver) {
  for (std::size_t i = 0; i < MAX_OPEN_CONNECTIONS; ++i) {
    UniqueFd socket(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!socket) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED;
    if (!same_user(socket.fd)) continue;  // closed without reading a byte
    if (open.size() == MAX_OPEN_CONNECTIONS) open.pop_front();  // the oldest has had the longest chance
    open.push_back({std::move(socket), {}, Clock::now() + PER_CONNECTION_TIMEOUT});
    if (!serve(open.back(), deliver)) open.pop_back();  // a real request has usually arrived in full
  }
  return true;
}

void receive_requests(int listener, int wake, const DeliverFn& deliver) {
  std::deque<Connection> open;
  std::vector<pollfd> polled;
  Clock::time_point accept_again_at{};
  for (;;) {
    const auto now = Clock::now();
    const bool accepting = now >= accept_again_at;
    polled.assign({{wake, POLLIN, 0}, {accepting ? listener : -1, POLLIN, 0}});
    for (const Connection& connection : open) polled.push_back({connection.socket.fd, POLLIN, 0});
    // Deadlines grow in accept order, so the front one comes first.
    auto next_event = open.empty() ? Clock::time_point::max() : open.front().deadline;
    if (!accepting) next_event = std::min(next_event, accept_again_at);
    const int timeout_ms =
        next_event == Clock::time_point::max()
            ? -1
            : static_cast<int>(std::max<long long>(
                  0, std::chrono::ceil<std::chrono::milliseconds>(next_event - now).count()));
    if (::poll(polled.data(), polled.size(), timeout_ms) < 0) continue;  // EINTR or a passing ENOMEM
    if (polled[0].revents != 0) return;
    const auto after_poll = Clock::now();
    for (std::size_t i = 0; i < open.size(); ++i) {
      Connection& connection = open[i];
      const bool keep = polled[2 + i].revents == 0 ? after_poll < connection.deadline : serve(connection, deliver);
      if (!keep) connection.socket.reset();
    }
    std::erase_if(open, [](const Connection& connection) { return !connection.socket; });
    if (accepting && polled[1].revents != 0 && !accept_connections(listener, open, deliver)) {
      accept_again_at = after_poll + ACCEPT_PAUSE_AFTER_FAILURE;  // e.g. out of descriptors: do not spin
    }
  }
}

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

GuardOutcome guard_start(std::string_view identifier, const StartInfo& later_start) {
  const RuntimeFolder folder = choose_runtime_folder(std::getenv("XDG_RUNTIME_DIR"), PRIVATE_FOLDER_BASE, identifier);
  if (!folder.error.empty()) return {GuardRole::Failed, {}, folder.error};
  const std::string base = folder.path + '/' + std::string(identifier);
  const std::string lock_path = base + "-sim";
  const std::string socket_path = base + "-siw";
  if (socket_path.size() >= sizeof(sockaddr_un::sun_path)) {
    return {GuardRole::Failed, {}, failure("слишком длинный путь сокета", socket_path, ENAMETOOLONG)};
  }
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return {GuardRole::Failed, {}, failure("не удалось открыть файл блокировки", lock_path, errno)};
  if (take_lock(lock)) return become_first(std::move(lock), socket_path);
  if (errno != EWOULDBLOCK) return {GuardRole::Failed, {}, failure("не удалось взять блокировку", lock_path, errno)};

  // The holder takes the lock a moment before its socket listens: a start that comes in
  // that moment (many starts at once) looks again for a short, bounded time rather than
  // run as a second instance beside the first.
  for (int attempt = 0;; ++attempt) {
    const Forwarding forwarding = forward(socket_path, later_start);
    switch (forwarding.result) {
      case ForwardResult::Delivered:
        return {GuardRole::Forwarded, {}, {}};
      case ForwardResult::Failed:
        warn_forward_failed(forwarding.error, std::strerror(forwarding.error));
        return {GuardRole::Forwarded, {}, {}};
      case ForwardResult::NobodyListens:
        // The holder may have just ended.
        if (take_lock(lock)) return become_first(std::move(lock), socket_path);
        break;
    }
    if (attempt == LISTENER_WAIT_TRIES) return {GuardRole::Unguarded, {}, {}};
    std::this_thread::sleep_for(LISTENER_WAIT_PAUSE);
  }
}

std::string guard_listen(Guard& guard, DeliverFn deliver) {
  if (guard.receiver.joinable()) return "приём запросов уже запущен";
  try {
    guard.receiver = std::thread(receive_requests, guard.listener.fd, guard.wake_read.fd, std::move(deliver));
  } catch (const std::system_error& error) {
    return error.what();
  }
  return {};
}

void guard_release(Guard* guard) {
  if (guard == nullptr) return;
  if (guard->receiver.joinable()) {
    const char wake = 0;
    while (::write(guard->wake_write.fd, &wake, 1) < 0 && errno == EINTR) {
    }
    guard->receiver.join();
  }
  guard->listener.reset();
  // Remove the socket file while still holding the lock, so that it is never a newer instance's.
  if (!guard->socket_path.empty()) ::unlink(guard->socket_path.c_str());
  delete guard;  // closes the lock file, which releases the lock
}

}  // namespace oru::instance_guard
