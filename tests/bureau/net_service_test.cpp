// The host's network service against the real bureau and against small
// loopback servers that answer what a test needs.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "bureau_fixture.h"
#include "kq/base/base64.h"
#include "tests/bureau/fixed_server.h"

namespace kq::test {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A set answer decides the next send of its code, once. Failure codes are
// answered without serving the request; any other code is served and
// answered with the set code and message.
TEST_F(BureauTest, SetAnswersReachEveryBranchOfTheSend) {
  struct Case {
    int32_t result;
    const char* message;
    bool stored;
  };
  const Case cases[] = {
      {9001, "busy", false}, {8001, "link down", false}, {9999, "broken", false}, {-1, "refused", false},
      {0, "taken", true},    {1234, "noted", true},
  };
  DeclarationFiles d;
  d.BuildFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    SetAnswer("6012", c.result, c.message);
    EXPECT_EQ(Send(d), c.result);
    EXPECT_EQ(net_->ErrorInfo()->GetErrorCode(), c.result);
    EXPECT_EQ(net_->ErrorInfo()->GetErrorMessage(), c.message);
    EXPECT_EQ(Held().size(), c.stored ? 1u : 0u);
    // Used once: the next send gets the bureau's own answer (a declaration
    // it holds accepted is not taken again).
    EXPECT_EQ(Send(d), 0);
    EXPECT_EQ(net_->ErrorInfo()->GetErrorMessage(),
              c.stored ? "received before: the declaration " + d.Serial() + " is held accepted and is not replaced"
                       : std::string("received"));
    // Start the next case with nothing held.
    bureau_.reset();
    std::filesystem::remove(dir_ / "bureau.db");
    StartBureau();
    net_->SetBureauUrl(bureau_->Url());
  }
}

TEST_F(BureauTest, AnAnswerSetForOneCodeLeavesTheOthers) {
  SetAnswer("6022", 9001, "busy");
  DeclarationFiles d;
  d.BuildFiles();
  EXPECT_EQ(Send(d), 0);
}

TEST_F(BureauTest, NoAnswerWithinTheTimeOutIs9002) {
  SetAnswer("6012", 0, "", true);
  net_->SetTimeoutMs(300);
  DeclarationFiles d;
  d.BuildFiles();
  EXPECT_EQ(Send(d), 9002);
  EXPECT_NE(net_->ErrorInfo()->GetErrorMessage().find("没有应答"), std::string::npos)
      << net_->ErrorInfo()->GetErrorMessage();
  EXPECT_TRUE(Held().empty());
}

TEST_F(BureauTest, ABusinessCodeTheBureauDoesNotServeIs9999) {
  Ref<INetRequest> request = net_->NewRequest("6099");
  EXPECT_EQ(net_->Send(request.get()), 9999);
  EXPECT_EQ(net_->ErrorInfo()->GetErrorMessage(), "business code 6099 is not served");
}

TEST_F(BureauTest, ABureauThatIsNotThereIs8001) {
  const std::string url = bureau_->Url();
  bureau_.reset();
  net_->SetBureauUrl(url);
  DeclarationFiles d;
  d.BuildFiles();
  EXPECT_EQ(Send(d), 8001);
  EXPECT_NE(net_->ErrorInfo()->GetErrorMessage().find("无法连接税局（" + url + "）"), std::string::npos)
      << net_->ErrorInfo()->GetErrorMessage();
}

TEST_F(BureauTest, ARequestThatCannotBeMadeIsMinusOne) {
  Ref<INetRequest> request = net_->NewRequest("6012");
  Ref<INetAttachItem> item = request->Attachments()->NewItem();
  item->SetName("gone.xml");
  item->SetPath(dir_ / "work/gone.xml");
  request->Attachments()->Add(item.get());
  EXPECT_EQ(net_->Send(request.get()), -1);
  EXPECT_NE(net_->ErrorInfo()->GetErrorMessage().find("gone.xml"), std::string::npos);

  host::NetService unset("", dir_ / "work", 1000);
  Ref<INetRequest> other = unset.NewRequest("6012");
  EXPECT_EQ(unset.Send(other.get()), -1);
  EXPECT_EQ(unset.ErrorInfo()->GetErrorMessage(), "网络请求无法发送：没有设置税局的地址。");
}

// Without an address the link asks its starter once, at the first send.
TEST_F(BureauTest, TheBureauIsStartedAtTheFirstSend) {
  host::NetService net("", dir_ / "work", 5000);
  int calls = 0;
  net.SetBureauStarter([&](std::string& url, std::string&) {
    ++calls;
    url = bureau_->Url();
    return true;
  });
  DeclarationFiles d;
  d.BuildFiles();
  EXPECT_EQ(Send(d, &net), 0);
  EXPECT_EQ(Send(d, &net), 0);
  EXPECT_EQ(calls, 1);

  host::NetService failing("", dir_ / "work", 5000);
  failing.SetBureauStarter([](std::string&, std::string& error) {
    error = "port taken";
    return false;
  });
  Ref<INetRequest> request = failing.NewRequest("6012");
  EXPECT_EQ(failing.Send(request.get()), -1);
  EXPECT_EQ(failing.ErrorInfo()->GetErrorMessage(), "网络请求无法发送：税局无法启动：port taken");
}

TEST_F(BureauTest, ReplyFilesAreWrittenInTheWorkingFolder) {
  const std::string package = std::string("PK\x03\x04\0feedback", 13);
  FixedServer server(200, R"({"result": 0, "message": "ok", "files": [{"name": "123_SB0604.zip", "content": ")" +
                              Base64Encode(package) + R"("}]})");
  host::NetService net(server.Url(), dir_ / "work", 5000);
  Ref<INetRequest> request = net.NewRequest("6022");
  ASSERT_EQ(net.Send(request.get()), 0);
  Ref<INetReplyFiles> replies = request->ReplyFiles();
  ASSERT_EQ(replies->Count(), 1);
  // In a folder of its own under the working folder.
  const std::string path = replies->Item(0)->GetPath();
  EXPECT_EQ(path.rfind(dir_ / "work/replies/6022_", 0), 0u) << path;
  EXPECT_EQ(std::filesystem::path(path).filename(), "123_SB0604.zip");
  EXPECT_EQ(ReadFile(replies->Item(0)->GetPath()), package);
  EXPECT_FALSE(replies->Item(1));
}

// An answer the link cannot use is 9999, and no reply file is left.
TEST_F(BureauTest, AnAnswerThatCannotBeReadIs9999) {
  struct Case {
    int status;
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {500, "the bureau failed", "HTTP 500"},
      {200, "not json", "约定的格式"},
      {200, R"({"result": "0", "message": "ok"})", "约定的格式"},
      {200, R"({"result": 0, "message": "ok", "files": [{"name": "../escape.zip", "content": ""}]})", "文件名"},
      {200, R"({"result": 0, "message": "ok", "files": [{"name": "a.zip", "content": "@@@"}]})", "Base64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    FixedServer server(c.status, c.body);
    host::NetService net(server.Url(), dir_ / "work", 5000);
    Ref<INetRequest> request = net.NewRequest("6022");
    EXPECT_EQ(net.Send(request.get()), 9999);
    EXPECT_NE(net.ErrorInfo()->GetErrorMessage().find(c.message), std::string::npos) << net.ErrorInfo()->GetErrorMessage();
    EXPECT_EQ(request->ReplyFiles()->Count(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "escape.zip"));
}

}  // namespace
}  // namespace kq::test
