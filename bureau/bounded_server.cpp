/*
 * Serves each connection on one of a fixed number of worker threads and cuts off senders that pass
 * their deadlines. The library's accepting thread hands each connection to BoundedPool as a job,
 * and a worker runs it into process_and_close_socket, where a DeadlineStream feeds the library's
 * request parser. When the queue is full the same job runs at once on the accepting thread, and
 * t_refusing turns it into a short refusal. The server's stopping_ flag is shared with the
 * streams, which look at it before each slice of waiting.
 */
#include "bureau/bounded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kq::bureau {
namespace {

using Clock = std::chrono::steady_clock;

// Set on the accepting thread while it closes a connection past the queue.
thread_local bool t_refusing = false;

// Content-Length counts the 22 bytes of the body text, so the two change together.
constexpr const char kRefusal[] =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 22\r\n"
    "Connection: close\r\n\r\nthe bureau is too busy";

// Workers with a bounded queue; a connection past it is refused on the
// accepting thread.
class BoundedPool : public httplib::TaskQueue {
 public:
  BoundedPool(size_t workers, size_t maxQueued) : maxQueued_(maxQueued) {
    // The threads start in the constructor's body because Work uses jobs_, mutex_ and ready_,
    // which are declared after threads_ and exist only by then.
    for (size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }

  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard lock(mutex_);
      // Counts waiting jobs only, since a job leaves jobs_ before it runs: with 4 workers all busy
      // and a limit of 8, 12 connections are held and the 13th is refused.
      if (jobs_.size() < maxQueued_) {
        jobs_.push_back(std::move(fn));
        ready_.notify_one();
        return;
      }
    }
    // The lock is released by now, so workers go on taking jobs meanwhile. The flag is
    // thread-local: a worker serving another connection still sees false.
    t_refusing = true;
    fn();
    t_refusing = false;
  }

  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      shutdown_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return shutdown_ || !jobs_.empty(); });
        // Empty after the wait means shutdown. Jobs still queued at shutdown are run first, so the
        // join in shutdown() waits for them too.
        if (jobs_.empty()) return;
        fn = std::move(jobs_.front());
        jobs_.pop_front();
      }
      fn();
    }
  }

  size_t maxQueued_;
  std::vector<std::thread> threads_;
  std::deque<std::function<void()>> jobs_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool shutdown_ = false;
};

void Address(const sockaddr_storage& addr, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    port = ntohs(a.sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
    inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    port = ntohs(a.sin6_port);
  }
  ip = text;
}

// A connection's stream: reads buffered, each bounded by the read time-out
// and by the deadline of the header (until its blank line) or the request.
class DeadlineStream : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, const ServerLimits& limits, const std::atomic<bool>& stopping)
      : sock_(sock),
        limits_(limits),
        stopping_(stopping),
        headerDue_(Clock::now() + std::chrono::milliseconds(limits.headerReadMs)),
        requestDue_(Clock::now() + std::chrono::milliseconds(limits.requestReadMs)) {}

  // Bytes already in buffer_ are gone from the socket, so poll alone would report nothing to read
  // while a part of the request is still waiting here.
  bool is_readable() const override { return at_ < end_ || const_cast<DeadlineStream*>(this)->Wait(POLLIN); }
  bool is_writable() const override { return const_cast<DeadlineStream*>(this)->Wait(POLLOUT); }

  ssize_t read(char* ptr, size_t size) override {
    if (at_ == end_) {
      if (!Wait(POLLIN)) return -1;
      const ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, 0);
      if (n <= 0) return n;
      NoteHeaderEnd(static_cast<size_t>(n));
      at_ = 0;
      end_ = static_cast<size_t>(n);
    }
    const size_t n = std::min(size, end_ - at_);
    std::memcpy(ptr, buffer_ + at_, n);
    at_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!Wait(POLLOUT)) return -1;
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) Address(addr, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) Address(addr, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  // Waits for the socket in slices, so that a stopping bureau is seen soon.
  // Reading is bounded by its deadlines; writing by the read time-out.
  bool Wait(short events) {
    const auto due = Clock::now() + std::chrono::milliseconds(limits_.readTimeoutMs);
    for (;;) {
      if (stopping_) return false;
      auto until = due;
      // Both reading deadlines are fixed points in time, so a sender trickling bytes gains
      // nothing. With a read time-out of 5000 ms and a header limit of 10000, a wait begun at 8000
      // ms ends after 2000.
      if (events == POLLIN) until = std::min(until, headerDone_ ? requestDue_ : headerDue_);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{sock_, events, 0};
      const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100)));
      if (rc > 0) return true;
      if (rc < 0 && errno != EINTR) return false;
    }
  }

  // Follows the bytes for the blank line that ends the header.
  void NoteHeaderEnd(size_t n) {
    static constexpr char kEnd[] = "\r\n\r\n";
    for (size_t i = 0; i < n && !headerDone_; ++i) {
      // matched_ lasts between calls, so an end split over two receives is found. A wrong byte
      // that is itself '\r' may begin a new match: after "\r\n\r" another '\r' gives 1, not 0.
      matched_ = buffer_[i] == kEnd[matched_] ? matched_ + 1 : (buffer_[i] == '\r' ? 1 : 0);
      if (matched_ == 4) headerDone_ = true;
    }
  }

  socket_t sock_;
  const ServerLimits& limits_;
  const std::atomic<bool>& stopping_;
  Clock::time_point headerDue_, requestDue_;
  bool headerDone_ = false;
  size_t matched_ = 0;
  char buffer_[64 * 1024];
  size_t at_ = 0, end_ = 0;
};

}  // namespace

BoundedServer::BoundedServer(const ServerLimits& limits) : limits_(limits) {
  new_task_queue = [this] { return new BoundedPool(limits_.workers, limits_.maxQueued); };
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
  bool ok = false;
  if (t_refusing) {
    (void)::send(sock, kRefusal, sizeof kRefusal - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  } else {
    DeadlineStream stream(sock, limits_, stopping_);
    bool closed = false;
    // The true closes the connection after this one request, so the stream's deadlines never have
    // to be reset for a second one.
    ok = process_request(stream, true, closed, nullptr);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace kq::bureau
