// The reply side of the network service against hostile answers: reply
// files land only in a new folder of their own, a name that is not a plain
// file name of the expected kinds keeps nothing of that answer, an answer
// that is not HTTP says so; and the held-serial query.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "kq/base/base64.h"
#include "host/net_reply_files.h"
#include "tests/bureau/bureau_fixture.h"
#include "tests/bureau/fixed_server.h"

namespace kq::test {
namespace {

namespace fs = std::filesystem;

// Every name under the folder with its size (links as links), except the
// answers' own folders, to compare the working folder before and after an
// answer.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> names;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    std::error_code ec;
    const std::string kind = e.is_symlink() ? "link" : e.is_directory() ? "dir" : std::to_string(e.file_size(ec));
    const std::string name = e.path().lexically_relative(folder).string();
    if (name.rfind("work/replies", 0) != 0) names[name] = kind;  // each answer's own folder aside
  }
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Answer(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string list;
  for (const auto& [name, bytes] : files)
    list += (list.empty() ? "" : ",") + std::string(R"({"name": ")") + name + R"(", "content": ")" +
            Base64Encode(bytes) + R"("})";
  return R"({"result": 0, "message": "ok", "files": [)" + list + "]}";
}

TEST_F(BureauTest, AHostileReplyChangesNothingOutsideItsOwnFolder) {
  const fs::path work = dir_ / "work";
  // What the working folder holds: a database, a log, the bureau's
  // database, a link that leads out of it.
  for (const char* name : {"kq.db", "kq.log", "bureau.db", "SB_HEAD.xml"}) {
    std::ofstream(work / name) << "kept";
  }
  fs::create_directory_symlink(dir_.path(), work / "out");
  fs::create_symlink(dir_ / "outside.xml", work / "linked.xml");

  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 20000; ++i) many.push_back({"f" + std::to_string(i) + ".xml", "x"});
  struct Case {
    const char* what;
    std::string body;
    bool kept;  // a plain name of an expected kind: kept in the answer's folder
  };
  const Case cases[] = {
      {"the database's name", Answer({{"a.xml", "fine"}, {"kq.db", "27 bytes that replace it!!!"}}), false},
      {"the log's name", Answer({{"kq.log", "x"}}), false},
      {"the bureau's database", Answer({{"bureau.db", "x"}}), false},
      {"a name of the working folder", Answer({{"SB_HEAD.xml", "x"}}), true},
      {"a link's name", Answer({{"linked.xml", "x"}}), true},
      {"a folder link", Answer({{"out/escape.xml", "x"}}), false},
      {"..", Answer({{"..", "x"}}), false},
      {"a parent path", Answer({{"../escape.xml", "x"}}), false},
      {"an absolute path", Answer({{(dir_ / "abs.xml"), "x"}}), false},
      {"a hidden name", Answer({{".xml", "x"}}), false},
      {"another kind", Answer({{"run.sh", "x"}}), false},
      {"a name given twice", Answer({{"a.xml", "1"}, {"a.xml", "2"}}), false},
      {"20,000 files", Answer(many), false},
      // Past the cap on an answer's size (64 MiB): refused while it is read.
      {"a huge body", Answer({{"big.xml", std::string(size_t(50) << 20, 'x')}}), false},
  };
  const std::map<std::string, std::string> before = Snapshot(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t folders = fs::exists(work / "replies") ? Snapshot(work / "replies").size() : 0;
    FixedServer server(200, c.body);
    host::NetService net(server.Url(), work, 10000);
    Ref<INetRequest> request = net.NewRequest("6022");
    const int32_t result = net.Send(request.get());
    EXPECT_EQ(Snapshot(dir_.path()), before);
    if (!c.kept) {
      EXPECT_EQ(result, 9999);
      EXPECT_EQ(request->ReplyFiles()->Count(), 0);
      EXPECT_EQ(fs::exists(work / "replies") ? Snapshot(work / "replies").size() : 0, folders);
      continue;
    }
    ASSERT_EQ(result, 0) << net.ErrorInfo()->GetErrorMessage();
    ASSERT_EQ(request->ReplyFiles()->Count(), 1);
    const fs::path path = request->ReplyFiles()->Item(0)->GetPath();
    EXPECT_EQ(path.parent_path().parent_path(), work / "replies");
    EXPECT_EQ(ReadFile(path.string()), "x");
  }
  EXPECT_FALSE(fs::exists(dir_ / "outside.xml"));
  EXPECT_FALSE(fs::exists(dir_ / "escape.xml"));

  // A good answer: its files in a new folder each time, the names the same.
  for (int round = 0; round < 2; ++round) {
    FixedServer server(200, Answer({{"SB_HEAD.xml", "head"}, {"12_SB0604.zip", "package"}}));
    host::NetService net(server.Url(), work, 10000);
    Ref<INetRequest> request = net.NewRequest("6022");
    ASSERT_EQ(net.Send(request.get()), 0);
    ASSERT_EQ(request->ReplyFiles()->Count(), 2);
    const fs::path head = request->ReplyFiles()->Item(0)->GetPath();
    EXPECT_EQ(head.parent_path().parent_path(), work / "replies");
    EXPECT_EQ(ReadFile(head.string()), "head");
    EXPECT_EQ((fs::status(head.parent_path()).permissions() & fs::perms::all), fs::perms::owner_all);
  }
  EXPECT_EQ(ReadFile((work / "SB_HEAD.xml").string()), "kept");
}

TEST(ReplyFileName, OnlyPlainNamesOfTheExpectedKinds) {
  for (const char* good : {"SB_HEAD.xml", "a.ZIP", "123_SB0604_911_20140301_0_01.zip", "x-1.Xml"})
    EXPECT_TRUE(host::IsReplyFileName(good)) << good;
  for (const char* bad : {"", ".", "..", ".zip", "a", "kq.db", "a.xml/", "a/b.xml", "/a.xml", "a b.xml", "a\\b.zip",
                          "a.xml\n", "名.xml", "a.xml.sh"})
    EXPECT_FALSE(host::IsReplyFileName(bad)) << bad;
  EXPECT_FALSE(host::IsReplyFileName(std::string(300, 'a') + ".xml"));
}

// A peer on loopback that answers every connection with bytes that are not HTTP.
class NotHttpServer {
 public:
  NotHttpServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd_, 4) != 0) return;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      int client = accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      char buffer[4096];
      (void)!read(client, buffer, sizeof buffer);
      const char reply[] = "SSH-2.0-OpenSSH_9.0\r\nnot a web server\r\n";
      (void)!write(client, reply, sizeof reply - 1);
      close(client);
    });
  }
  ~NotHttpServer() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(BureauTest, AnAnswerThatIsNotHttpSaysSo) {
  NotHttpServer peer;
  host::NetService net(peer.Url(), dir_ / "work", 5000);
  Ref<INetRequest> request = net.NewRequest("6012");
  EXPECT_EQ(net.Send(request.get()), 9999);
  const std::string message = net.ErrorInfo()->GetErrorMessage();
  EXPECT_NE(message.find("税局的应答不是HTTP"), std::string::npos) << message;
  EXPECT_EQ(message.find("地址"), std::string::npos) << message;
}

TEST_F(BureauTest, TheBureauSaysWhetherItHoldsASerial) {
  DeclarationFiles d;
  d.BuildFiles();
  bool held = true;
  ASSERT_EQ(net_->AskHeld(d.Serial(), &held), 0) << net_->ErrorInfo()->GetErrorMessage();
  EXPECT_FALSE(held);
  ASSERT_EQ(Send(d), 0) << net_->ErrorInfo()->GetErrorMessage();
  ASSERT_EQ(net_->AskHeld(d.Serial(), &held), 0) << net_->ErrorInfo()->GetErrorMessage();
  EXPECT_TRUE(held);
  // A serial with characters a path would read otherwise is one serial.
  ASSERT_EQ(net_->AskHeld("../" + d.Serial(), &held), 0);
  EXPECT_FALSE(held);

  host::NetService nobody("http://127.0.0.1:1", dir_ / "work", 2000);
  EXPECT_EQ(nobody.AskHeld(d.Serial(), &held), 8001);
}

}  // namespace
}  // namespace kq::test
