// A loopback server answering one fixed reply to every request of the
// network service, for the link's tests; it stops with the test.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace kq::test {

// A loopback server answering one fixed reply to every request.
class FixedServer {
 public:
  FixedServer(int status, std::string body) {
    server_.Post(R"(/net/(\w+))", [status, body](const httplib::Request& req, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
      (void)req;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FixedServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace kq::test
