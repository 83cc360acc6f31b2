// Text files, progress and the operation boundary.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "kq/base/format.h"
#include "kq/errors.h"
#include "platform/application.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/text_file.h"

namespace kq {
namespace {

namespace fs = std::filesystem;

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("kq_text_file_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(TextFileTest, WritesAndReadsTheBytesAsTheyAre) {
  const std::string file = (dir / "a.txt").string();
  const std::string text = std::string("line1\r\nGBK:\xD5\xC5\xC8\xFD\0end", 20);
  SaveTextToFile("something longer than the text that follows it", file);
  SaveTextToFile(text, file);
  EXPECT_EQ(fs::file_size(file), text.size()) << "truncated, no byte-order mark";
  EXPECT_EQ(LoadTextFromFile(file), text);
}

TEST_F(TextFileTest, RaisesWhenTheFileCannotBeOpened) {
  EXPECT_THROW(SaveTextToFile("x", (dir / "missing" / "a.txt").string()), Error);
  EXPECT_THROW(LoadTextFromFile((dir / "absent.txt").string()), Error);
}

// The caller's own view, recording what the module asks of it.
class RecordingView : public RefCounted<IProgressView> {
 public:
  std::vector<std::string> calls;
  void SetStep(int32_t i) override { calls.push_back("step " + std::to_string(i)); }
  void SetMax(int32_t n) override { calls.push_back("max " + std::to_string(n)); }
  void SetPosition(int32_t p) override { calls.push_back("pos " + std::to_string(p)); }
  void SetText(const std::string& t) override { calls.push_back("text " + t); }
  void StartSteps() override {}
  void BeginProgress(const std::string&, int32_t, const std::string&) override {}
  void EndProgress() override { calls.push_back("end"); }
  int32_t AddStep() override { return 0; }
  void PrepareSteps() override {}
  void PushRange(int32_t, int32_t) override {}
  void PopRange() override {}
};

int g_pumped = 0;

TEST(ProgressTest, NullViewIsReplacedByOneThatDoesNothing) {
  Ref<IProgressView> view = ProgressOrDefault(nullptr);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->AddStep(), -1);
  view->BeginProgress("x", 100, "进度");
  view->EndProgress();

  Ref<RecordingView> mine = MakeRef<RecordingView>();
  EXPECT_EQ(ProgressOrDefault(mine.get()).get(), mine.get());
}

// A step text is what formatting the pattern with i and n gives.
TEST(ProgressTest, StepTextsAreTheFormattedPattern) {
  const char* patterns[] = {"正在加载数据[%d/%d]", "正在准备生成数据[%d/%d]，请稍等", "%d/%d", "进度"};
  for (const char* pattern : patterns) {
    for (int32_t n : {0, 7, 130000}) {
      const StepTexts texts(pattern, n);
      for (int32_t i : {0, 1, 9, 10, 129999, -3, 2147483647})
        EXPECT_EQ(texts.Of(i), Format(pattern, i, n)) << pattern << " " << i << " " << n;
    }
  }
}

TEST(ProgressTest, StepSetsTextAndPositionThenLetsTheHostPump) {
  Ref<RecordingView> view = MakeRef<RecordingView>();
  g_pumped = 0;
  platform::SetProcessMessagesHook([] { ++g_pumped; });
  {
    ProgressEnd end(view.get());
    ProgressStep(view.get(), "正在加载数据[1/2]", 1);
    ProgressStep(nullptr, "ignored", 2);
  }
  platform::SetProcessMessagesHook(nullptr);
  EXPECT_EQ(view->calls, (std::vector<std::string>{"text 正在加载数据[1/2]", "pos 1", "end"}));
  EXPECT_EQ(g_pumped, 2);
}

TEST(OperationTest, ARaisedErrorBecomesTheFailureResult) {
  EXPECT_EQ(RunOperation(nullptr, "T.Ok", -1, [] { return 0; }), 0);
  EXPECT_EQ(RunOperation(nullptr, "T.Fails", -1, []() -> int { throw DatabaseError("no table"); }), -1);
  bool ran = false;
  RunProcedure(nullptr, "T.Proc", [&] {
    ran = true;
    throw std::runtime_error("x");
  });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(LogGuard("[T.Guard]", [] { throw Error("x"); }));
  EXPECT_TRUE(LogGuard("[T.Guard]", [] {}));
}

}  // namespace
}  // namespace kq
