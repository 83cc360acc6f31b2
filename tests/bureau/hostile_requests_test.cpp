// Requests a sender should never make, straight over HTTP: the bureau
// answers each with an error, keeps nothing of it, leaves what it held as it
// was and goes on serving.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "bureau_fixture.h"

namespace kq::test {
namespace {

using bureau::HeldDeclaration;

// A plain TCP connection to the bureau, closed with the test.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  bool connected() const { return connected_; }
  bool Send(const std::string& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0; }
  // What arrives within waitMs, up to the bureau closing the connection.
  // closed: the bureau closed it.
  std::string Receive(int waitMs, bool* closed = nullptr) {
    std::string got;
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, waitMs) > 0) {
      char buf[512];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        if (closed) *closed = true;
        break;
      }
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

struct Reply {
  int status = 0;
  int64_t result = 0;
  std::string message;
};

class HostileRequests : public BureauTest {
 protected:
  // Posts a "6012" request with the given serial and attachments (name, bytes).
  Reply Post(const std::string& serial, const std::vector<std::pair<std::string, std::string>>& attachments,
             const std::string& fileName = "", const std::string& params = "") {
    httplib::Client client(bureau_->Url());
    client.set_read_timeout(10, 0);
    httplib::MultipartFormDataItems form = {
        {"serial", serial, "", ""}, {"fileName", fileName, "", ""}, {"params", params, "", ""}};
    for (const auto& [name, bytes] : attachments) form.push_back({"attachment", bytes, name, "application/octet-stream"});
    auto r = client.Post("/net/6012", form);
    Reply reply;
    if (!r) return reply;
    reply.status = r->status;
    if (r->status != 200) return reply;
    nlohmann::json j = nlohmann::json::parse(r->body);
    reply.result = j.at("result").get<int64_t>();
    reply.message = j.at("message").get<std::string>();
    return reply;
  }
  Reply PostDeclaration(const DeclarationFiles& d, const std::string& serial) {
    return Post(serial, {{serial + ".xml", d.Envelope(dir_.path())}}, serial + ".zip", d.Params());
  }
  // The one declaration held, or a failure.
  HeldDeclaration Only() {
    std::vector<HeldDeclaration> held = Held();
    EXPECT_EQ(held.size(), 1u);
    return held.empty() ? HeldDeclaration{} : held[0];
  }
};

// A request the bureau cannot take is answered 9999 naming why, and neither
// it nor anything of it is held.
TEST_F(HostileRequests, ARequestThatCannotBeReadIsRefusedAndNothingIsKept) {
  DeclarationFiles good;
  good.BuildFiles();
  DeclarationFiles overflowing;
  overflowing.rows = {
      {"A", "208", "A1", "0101", "101060100", "900000000000000", "0", "0", "0", "0"},
      {"B", "208", "B1", "0101", "101060100", "900000000000000", "0", "0", "0", "0"},
  };
  overflowing.BuildFiles();
  std::string& report = overflowing.files["TaxMLBd_BDA0610135.xml"];
  const std::string total = "<hjSre>1.8e+15</hjSre>";
  ASSERT_NE(report.find(total), std::string::npos);
  report.replace(report.find(total), total.size(), "<hjSre>1800000000000000</hjSre>");
  struct Case {
    const char* what;
    std::function<Reply()> post;
    const char* message;  // part of the answer's message
  };
  const std::string serial = good.Serial();
  const Case cases[] = {
      {"a serial that is not UTF-8", [&] { return PostDeclaration(good, "SB0604_\xff\xfe_1"); }, "the byte 0xFF"},
      {"a serial of other characters", [&] { return PostDeclaration(good, "SB0604 <x>"); }, "the byte 0x20"},
      {"no serial", [&] { return PostDeclaration(good, ""); }, "names no serial"},
      {"only a serial", [&] { return Post(serial, {}); }, "carries no envelope"},
      {"two attachments",
       [&] { return Post(serial, {{"a.xml", good.Envelope(dir_.path())}, {"b.xml", "<b/>"}}); },
       "2 attachments, not one envelope"},
      {"an attachment that is no envelope", [&] { return Post(serial, {{"junk.xml", "not an envelope"}}); },
       "the envelope is not well-formed"},
      {"an envelope whose archive is no zip",
       [&] {
         std::string env = good.Envelope(dir_.path());
         size_t at = env.find("<ywbw><![CDATA[") + 15;
         env.replace(at, 8, "QUJDREVG");  // still Base64, no longer a zip
         return Post(serial, {{serial + ".xml", env}}, serial + ".zip", good.Params());
       },
       "the archive cannot be opened"},
      {"amounts whose sum is past the range", [&] { return PostDeclaration(overflowing, overflowing.Serial()); },
       "past the range of an amount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply reply = c.post();
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.result, 9999);
    EXPECT_NE(reply.message.find(c.message), std::string::npos) << reply.message;
    EXPECT_TRUE(Held().empty());
  }
  // Still serving.
  EXPECT_EQ(Send(good), 0);
  EXPECT_TRUE(Only().accepted);
}

// A small archive that unpacks to much more than the bureau takes is read
// only up to its limit.
TEST_F(HostileRequests, AnArchivePastItsUnpackedLimitIsRefused) {
  bureau_.reset();
  config_.maxUnpackedBytes = 4 << 20;
  StartBureau();
  net_->SetBureauUrl(bureau_->Url());

  DeclarationFiles bomb;
  bomb.BuildFiles();
  std::string& personnel = bomb.files["TaxMLBd_WJRYCJXX_v1.0.xml"];
  personnel.insert(personnel.find("<wjrycjxx>"), std::string(64 << 20, ' '));
  const std::string envelope = bomb.Envelope(dir_.path());
  ASSERT_LT(envelope.size(), size_t(1) << 20);
  Reply reply = Post(bomb.Serial(), {{bomb.Serial() + ".xml", envelope}}, bomb.Serial() + ".zip", bomb.Params());
  EXPECT_EQ(reply.result, 9999);
  EXPECT_NE(reply.message.find("the archive unpacks to more than 4194304 bytes"), std::string::npos) << reply.message;
  EXPECT_TRUE(Held().empty());

  DeclarationFiles good;
  good.BuildFiles();
  EXPECT_EQ(Send(good), 0);
  EXPECT_TRUE(Only().accepted);
}

// Connections that send a header byte now and then are closed at the
// header's deadline, and meanwhile the bureau serves everyone else.
TEST_F(HostileRequests, SlowConnectionsDoNotStopTheBureau) {
  bureau_.reset();
  config_.server.headerReadMs = 1000;
  StartBureau();
  net_->SetBureauUrl(bureau_->Url());

  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 14; ++i) {
    slow.push_back(std::make_unique<RawConnection>(bureau_->Port()));
    ASSERT_TRUE(slow.back()->connected());
    ASSERT_TRUE(slow.back()->Send("P"));
  }
  DeclarationFiles d;
  d.BuildFiles();
  EXPECT_EQ(Send(d), 0);
  EXPECT_EQ(Held().size(), 1u);

  // A byte every 300 ms (at most 20 times): each is closed by its deadline.
  for (auto& c : slow) {
    bool closed = false;
    for (int i = 0; i < 20 && !closed; ++i) {
      (void)c->Send("O");
      c->Receive(300, &closed);
    }
    EXPECT_TRUE(closed);
  }
}

TEST_F(HostileRequests, ConnectionsPastTheQueueAreRefused) {
  bureau_.reset();
  config_.server.workers = 1;
  config_.server.maxQueued = 1;
  StartBureau();
  net_->SetBureauUrl(bureau_->Url());
  {
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 4; ++i) {
      idle.push_back(std::make_unique<RawConnection>(bureau_->Port()));
      ASSERT_TRUE(idle.back()->connected());
    }
    // One is served, one waits: the others are refused as soon as they are
    // accepted (looked at for at most 5 s).
    std::vector<bool> refused(idle.size(), false);
    int count = 0;
    for (int round = 0; round < 50 && count < 2; ++round)
      for (size_t i = 0; i < idle.size(); ++i)
        if (!refused[i] && idle[i]->Receive(25).rfind("HTTP/1.1 503", 0) == 0) {
          refused[i] = true;
          ++count;
        }
    EXPECT_GE(count, 2);
    EXPECT_FALSE(refused[0]);  // the first is served
  }
  // Once the idle connections are gone (their worker sees them close within
  // its next slice of waiting), the bureau serves again.
  DeclarationFiles d;
  d.BuildFiles();
  int32_t sent = -1;
  for (int i = 0; i < 50 && sent != 0; ++i) {
    sent = Send(d);
    if (sent != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(sent, 0);
}

TEST_F(HostileRequests, AnAcceptedDeclarationIsNeverReplaced) {
  DeclarationFiles d;
  d.BuildFiles();
  ASSERT_EQ(Send(d), 0);
  const HeldDeclaration before = Only();
  ASSERT_TRUE(before.accepted);

  // Only its serial, another sender's envelope under it, or the same
  // sender's changed files: what the bureau holds stays.
  DeclarationFiles other;
  other.nsrsbh = "911101087000000999";
  other.BuildFiles();
  DeclarationFiles changed = d;
  changed.rows.pop_back();
  changed.BuildFiles();
  struct Case {
    const char* what;
    std::function<Reply()> post;
    int64_t result;
    const char* message;
  };
  const Case cases[] = {
      {"only the serial", [&] { return Post(d.Serial(), {}); }, 9999, "carries no envelope"},
      {"another sender", [&] { return PostDeclaration(other, d.Serial()); }, 9999, "held for another sender"},
      {"the same sender again", [&] { return PostDeclaration(changed, d.Serial()); }, 0,
       "is held accepted and is not replaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply reply = c.post();
    EXPECT_EQ(reply.result, c.result);
    EXPECT_NE(reply.message.find(c.message), std::string::npos) << reply.message;
    HeldDeclaration now = Only();
    EXPECT_TRUE(now.accepted);
    EXPECT_EQ(now.rows, before.rows);
    EXPECT_EQ(now.sender, before.sender);
    EXPECT_EQ(now.ynse, before.ynse);
  }
}

TEST_F(HostileRequests, ARefusedDeclarationMayBeSentAgainByItsSender) {
  DeclarationFiles d;
  d.password = "0000";
  d.BuildFiles();
  ASSERT_EQ(Send(d), 0);
  EXPECT_FALSE(Only().accepted);

  DeclarationFiles other;
  other.nsrsbh = "911101087000000999";
  other.BuildFiles();
  EXPECT_EQ(PostDeclaration(other, d.Serial()).result, 9999);
  EXPECT_EQ(Only().sender, d.nsrsbh);

  d.password = "6913";
  ASSERT_EQ(Send(d), 0);
  EXPECT_TRUE(Only().accepted);
}

// An entity of the envelope naming a file is not read: nothing of the file
// reaches what the bureau holds or answers.
TEST_F(HostileRequests, AnExternalEntityIsNotRead) {
  const std::string secret = dir_ / "secret.txt";
  std::ofstream(secret) << "SECRET-CONTENT";
  DeclarationFiles d;
  d.BuildFiles();
  std::string env = d.Envelope(dir_.path());
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
  ASSERT_EQ(env.rfind(head, 0), 0u);
  env.insert(head.size(), "<!DOCTYPE service [<!ENTITY x SYSTEM \"file://" + secret + "\">]>");
  const std::string sender = "<value>" + d.nsrsbh + "</value>";
  env.replace(env.find(sender), sender.size(), "<value>&x;</value>");
  Reply reply = Post(d.Serial(), {{d.Serial() + ".xml", env}}, d.Serial() + ".zip", d.Params());
  EXPECT_EQ(reply.message.find("SECRET"), std::string::npos) << reply.message;
  for (const HeldDeclaration& h : Held()) {
    EXPECT_EQ(h.sender.find("SECRET"), std::string::npos);
    for (const auto& c : h.checks) EXPECT_EQ(c.message.find("SECRET"), std::string::npos) << c.message;
  }
}

// A serial stored before the bureau checked serials does not stop the list.
TEST_F(HostileRequests, TheListServesTextThatIsNotUtf8) {
  std::vector<bureau::HeldDeclaration> list(1);
  list[0].WYSBH = "SB0604_\xff";
  nlohmann::json j = nlohmann::json::parse(bureau::DeclarationsToJson(list));
  EXPECT_EQ(j[0]["WYSBH"], "SB0604_\xEF\xBF\xBD");
}

TEST_F(HostileRequests, AnAnswerPast32BitsIsRefused) {
  httplib::Client client(bureau_->Url());
  for (const char* body : {R"({"result": 4294967296})", R"({"result": -2147483649})", R"({"result": 1.5})",
                           R"({"result": "0"})", R"({"result": 18446744073709551615})"}) {
    SCOPED_TRACE(body);
    auto r = client.Put("/bureau/answers/6012", body, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << r->body;
  }
  auto r = client.Put("/bureau/answers/6012", R"({"result": -2147483648, "message": "lowest"})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  DeclarationFiles d;
  d.BuildFiles();
  EXPECT_EQ(Send(d), INT32_MIN);
}

}  // namespace
}  // namespace kq::test
