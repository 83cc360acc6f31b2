// Text files, progress and the operation boundary.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "kq/base/faulty_files.h"
#include "kq/base/format.h"
#include "kq/errors.h"
#include "platform/application.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/text_file.h"

namespace kq {
namespace {

namespace fs = std::filesystem;

// Checks three helpers: text files that keep their bytes and report failures as a Status, progress
// texts and steps sent to a view, and the wrappers that turn an exception into a result. The file
// tests each work in a directory of their own, which goes with all its content at the end. The
// progress test compares the calls kept by a recording view and counts the pumps through a hook.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so two tests of this fixture never write into the same
    // directory.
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
  // The explicit length takes the text past its embedded NUL, where construction from the bare
  // literal would stop. The count is 7 for line1 with its line break, 4 for GBK:, 4 high bytes,
  // the NUL, 3 for end and the literal's own terminator, 20 in all.
  const std::string text = std::string("line1\r\nGBK:\xD5\xC5\xC8\xFD\0end", 20);
  // The longer text goes first: if the second save did not truncate, its tail would show in the
  // file size.
  ASSERT_TRUE(SaveTextToFile("something longer than the text that follows it", file).ok());
  ASSERT_TRUE(SaveTextToFile(text, file).ok());
  EXPECT_EQ(fs::file_size(file), text.size()) << "truncated, no byte-order mark";
  std::string read;
  ASSERT_TRUE(LoadTextFromFile(file, &read).ok());
  EXPECT_EQ(read, text);
}

// A file that cannot be made or read, and a file operation that fails:
// each is a failed Status naming the path, never an exception, and a failed
// read hands back no text.
TEST_F(TextFileTest, AFailureIsAStatusNamingThePath) {
  // The parent directory does not exist, and saving does not create it.
  const std::string unmade = (dir / "missing" / "a.txt").string();
  const Status saved = SaveTextToFile("x", unmade);
  EXPECT_EQ(saved.code(), 1);
  EXPECT_NE(saved.text().find(unmade), std::string::npos) << saved.text();
  EXPECT_FALSE(fs::exists(unmade));

  const std::string absent = (dir / "absent.txt").string();
  // Preset so that the check below proves the failed read emptied it.
  std::string text = "stale";
  const Status loaded = LoadTextFromFile(absent, &text);
  EXPECT_EQ(loaded.code(), 1);
  EXPECT_NE(loaded.text().find(absent), std::string::npos) << loaded.text();
  EXPECT_EQ(text, "");

  const std::string file = (dir / "b.txt").string();
  ASSERT_TRUE(SaveTextToFile("kept", file).ok());
  FaultyFiles faulty;
  faulty.FailAt(1);
  EXPECT_EQ(LoadTextFromFile(file, &text).code(), 1);
  EXPECT_TRUE(faulty.Fired());
  EXPECT_EQ(text, "");
  faulty.FailAt(1);
  EXPECT_EQ(SaveTextToFile("new", file).code(), 1);
  // With 0 no operation fails, so the read that follows shows what the refused write left behind.
  faulty.FailAt(0);
  ASSERT_TRUE(LoadTextFromFile(file, &text).ok());
  EXPECT_EQ(text, "kept") << "a write that failed before it began left the file as it was";
}

// The caller's own view, recording what the module asks of it.
class RecordingView : public RefCounted<IProgressView> {
 public:
  std::vector<std::string> calls;
  void SetStep(int32_t i) override { calls.push_back("step " + std::to_string(i)); }
  void SetMax(int32_t n) override { calls.push_back("max " + std::to_string(n)); }
  void SetPosition(int32_t p) override { calls.push_back("pos " + std::to_string(p)); }
  void SetText(const std::string& t) override { calls.push_back("text " + t); }
  // The methods that record nothing leave no trace in calls, so comparing that list says nothing
  // about them.
  void StartSteps() override {}
  void BeginProgress(const std::string&, int32_t, const std::string&) override {}
  void EndProgress() override { calls.push_back("end"); }
  int32_t AddStep() override { return 0; }
  void PrepareSteps() override {}
  void PushRange(int32_t, int32_t) override {}
  void PopRange() override {}
};

// Lives at namespace scope so that the hook can count without capturing anything.
int g_pumped = 0;

TEST(ProgressTest, NullViewIsReplacedByOneThatDoesNothing) {
  Ref<IProgressView> view = ProgressOrDefault(nullptr);
  ASSERT_TRUE(view);
  // The replacement answers -1 here, where RecordingView answers 0.
  EXPECT_EQ(view->AddStep(), -1);
  view->BeginProgress("x", 100, "进度");
  view->EndProgress();

  Ref<RecordingView> mine = MakeRef<RecordingView>();
  // A view that is given comes back as the same object, not wrapped.
  EXPECT_EQ(ProgressOrDefault(mine.get()).get(), mine.get());
}

// A step text is what formatting the pattern with i and n gives.
TEST(ProgressTest, StepTextsAreTheFormattedPattern) {
  const char* patterns[] = {"正在加载数据[%d/%d]", "正在准备生成数据[%d/%d]，请稍等", "%d/%d", "进度"};
  for (const char* pattern : patterns) {
    for (int32_t n : {0, 7, 130000}) {
      const StepTexts texts(pattern, n);
      // Steps below zero or beyond n are formatted as they stand, neither clamped nor refused.
      for (int32_t i : {0, 1, 9, 10, 129999, -3, 2147483647})
        EXPECT_EQ(texts.Of(i), Format(pattern, i, n)) << pattern << " " << i << " " << n;
    }
  }
}

// The kept text is each step's, whatever number of digits the step before had.
TEST(ProgressTest, KeptStepTextsAreTheFormattedPattern) {
  const char* patterns[] = {"正在加载数据[%d/%d]", "%d/%d", "进度"};
  // The order matters, since one object serves all steps: 9 to 10 adds a digit, 100 to 7 drops
  // two, 0 to -3 adds a sign, and the last 5 repeats the step before it. The difference gives the
  // smallest int32_t, whose digits without the sign do not fit an int.
  const int32_t steps[] = {1, 9, 10, 11, 99, 100, 7, 0, -3, -10, 2147483647, -2147483647 - 1, 5, 5};
  for (const char* pattern : patterns) {
    StepTexts texts(pattern, 130000);
    for (int32_t i : steps) EXPECT_EQ(texts.At(i), Format(pattern, i, 130000)) << pattern << " " << i;
  }
}

TEST(ProgressTest, StepSetsTextAndPositionThenLetsTheHostPump) {
  Ref<RecordingView> view = MakeRef<RecordingView>();
  g_pumped = 0;
  platform::SetProcessMessagesHook([] { ++g_pumped; });
  {
    // Sends EndProgress when the block closes, which is why "end" is the last call recorded.
    ProgressEnd end(view.get());
    ProgressStep(view.get(), "正在加载数据[1/2]", 1);
    // Without a view there is no text or position to set, but the host still pumps, hence two
    // pumps for one recorded step.
    ProgressStep(nullptr, "ignored", 2);
  }
  // The hook is global to the process, so it is taken out before other tests run.
  platform::SetProcessMessagesHook(nullptr);
  EXPECT_EQ(view->calls, (std::vector<std::string>{"text 正在加载数据[1/2]", "pos 1", "end"}));
  EXPECT_EQ(g_pumped, 2);
}

TEST(OperationTest, ARaisedErrorBecomesTheFailureResult) {
  EXPECT_EQ(RunOperation(nullptr, "T.Ok", -1, [] { return 0; }), 0);
  // The return type is spelled out because a body that only throws would be deduced as void. The
  // -1 passed in is what comes back on failure.
  EXPECT_EQ(RunOperation(nullptr, "T.Fails", -1, []() -> int { throw DatabaseError("no table"); }), -1);
  bool ran = false;
  // A procedure has no result to show the failure, so the flag proves that the body ran. The
  // exception is a plain std::runtime_error, so the boundary stops more than the module's own
  // Error.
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
