// kqhost's progress bar driven by the module itself over a year of a few
// hundred taxpayers: generating the settlements, the declaration, and its
// send to the bureau simulator. What the bar would show after every call
// (its share and its text) is recorded; in every phase the share never
// goes back, moves with the counts the text shows ("正在处理[i/n]") and
// reaches the phase's end.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/progress_bar.h"
#include "bureau/bureau.h"
#include "host/net_service.h"
#include "tests/declare/declare_fixture.h"

namespace kq::test {
namespace {

constexpr int kTaxpayers = 300;

// The bar (drawing nowhere) with what it shows after each call.
class RecordedBar : public app::ProgressBar {
 public:
  struct Shown {
    double share;
    std::string text;
  };
  // The phases: each from its first call to the end of its progress.
  std::vector<std::vector<Shown>> phases{{}};

  RecordedBar() : ProgressBar(nullptr) {}
  void SetStep(int32_t i) override {
    ProgressBar::SetStep(i);
    Note();
  }
  void SetMax(int32_t n) override {
    ProgressBar::SetMax(n);
    Note();
  }
  void SetPosition(int32_t p) override {
    ProgressBar::SetPosition(p);
    Note();
  }
  void SetText(const std::string& t) override {
    ProgressBar::SetText(t);
    Note();
  }
  void StartSteps() override {
    ProgressBar::StartSteps();
    Note();
  }
  void BeginProgress(const std::string& t, int32_t m, const std::string& c) override {
    if (!phases.back().empty()) phases.emplace_back();  // a progress begun anew
    ProgressBar::BeginProgress(t, m, c);
    Note();
  }
  void EndProgress() override {
    ProgressBar::EndProgress();
    // Ended: nothing is shown, and what comes next is a phase of its own.
    if (Fraction() == 0 && ShownText().empty()) {
      if (!phases.back().empty()) phases.emplace_back();
    } else {
      Note();
    }
  }
  void PushRange(int32_t l, int32_t h) override {
    ProgressBar::PushRange(l, h);
    Note();
  }
  void PopRange() override {
    ProgressBar::PopRange();
    Note();
  }

 private:
  void Note() {
    std::vector<Shown>& phase = phases.back();
    if (phase.empty() || phase.back().share != Fraction() || phase.back().text != ShownText())
      phase.push_back({Fraction(), ShownText()});
  }
};

// The first count a text shows ("正在处理[12/300]" and what follows): its
// words before it, i and n; false when it shows none.
bool CountOf(const std::string& text, std::string& words, int& i, int& n) {
  static const std::regex count(R"(^([^\[]*)\[(\d+)/(\d+)\])");
  std::smatch m;
  if (!std::regex_search(text, m, count)) return false;
  words = m[1];
  i = std::stoi(m[2]);
  n = std::stoi(m[3]);
  return n > 0;
}

// One phase: the share never goes back; within a run of one count (the
// same words and n), each tenth of the count moves the share forward; a
// phase that counts ends near its end; nothing counts at a share of 0
// past the count's first tenth.
void ExpectFollowsItsCounts(const std::vector<RecordedBar::Shown>& phase, const std::string& name) {
  SCOPED_TRACE(name);
  ASSERT_FALSE(phase.empty());
  bool counted = false;
  std::string runWords;
  int runN = 0, lastI = 0;
  double lastShare = 0;
  for (size_t k = 0; k < phase.size(); ++k) {
    const RecordedBar::Shown& s = phase[k];
    if (k > 0) {
      ASSERT_GE(s.share, phase[k - 1].share) << "went back at " << s.text;
    }
    std::string words;
    int i = 0, n = 0;
    if (!CountOf(s.text, words, i, n)) continue;
    counted = true;
    if (i > n / 10) {
      EXPECT_GT(s.share, 0.0) << s.text;
    }
    if (words != runWords || n != runN || i < lastI) {
      runWords = words, runN = n, lastI = i, lastShare = s.share;  // a new count
      continue;
    }
    if (i - lastI >= (n + 9) / 10) {
      EXPECT_GT(s.share, lastShare) << "the count moved from " << lastI << " to " << s.text;
      lastI = i, lastShare = s.share;
    }
  }
  if (counted) {
    EXPECT_GE(phase.back().share, 0.99) << phase.back().text;
  }
}

class ProgressPhases : public DeclareTest {
 protected:
  void SetUp() override {
    DeclareTest::SetUp();
    bureau::BureauConfig config;
    config.dbPath = dir_ / "bureau.db";
    std::string error;
    bureau_ = bureau::Bureau::Start(config, &error);
    ASSERT_TRUE(bureau_) << error;
    parts().net = MakeRef<host::NetService>(bureau_->Url(), dir_ / "work", 10000);
    std::string taxpayers = "NSRID,XM,ZZLX,ZZHM,GJ,ZTBH\n", wages;
    std::vector<std::string> year;
    for (int m = 1; m <= 12; ++m) year.push_back("2013" + std::string(m < 10 ? "0" : "") + std::to_string(m));
    for (int i = 0; i < kTaxpayers; ++i) {
      const std::string id = "T" + std::to_string(1000 + i);
      taxpayers += id + ",Employee " + std::to_string(i) + ",2,P" + std::to_string(5000 + i) + ",840,0\n";
      const std::string csv = WageCsv(id, year, std::to_string(20000 + (i % 50) * 1000), i % 4);
      wages += wages.empty() ? csv : csv.substr(csv.find('\n') + 1);
    }
    Import(host::ImportKind::Taxpayers, taxpayers);
    Import(host::ImportKind::Wages, wages);
  }
  void TearDown() override {
    DeclareTest::TearDown();
    bureau_.reset();
  }
  std::unique_ptr<bureau::Bureau> bureau_;
};

TEST_F(ProgressPhases, TheBarFollowsEveryPhaseOfAYear) {
  Ref<RecordedBar> generation = MakeRef<RecordedBar>();
  std::vector<std::string> ids;
  for (int i = 0; i < kTaxpayers; ++i) ids.push_back("T" + std::to_string(1000 + i));
  Ref<INsrItems> all = Taxpayers(ids);
  Ref<IJWRYNDSBTaxSummaryItems> generated;
  ASSERT_EQ(manager().GenerateTaxItemsByNsrNew(all.get(), generated, generation.get()), 0) << ErrorMessage();
  ASSERT_EQ(Summaries(), kTaxpayers);

  // The month's settlements loaded again, as kqhost loads them to list or
  // send them.
  NewManager();
  Ref<RecordedBar> load = MakeRef<RecordedBar>();
  Ref<IJWRYNDSBTaxSummaryItems> loaded;
  ASSERT_EQ(manager().LoadSummaryObjects(loaded, nullptr, load.get()), 0) << ErrorMessage();
  ASSERT_EQ(loaded->GetCount(), kTaxpayers);

  Ref<RecordedBar> declaration = MakeRef<RecordedBar>();
  ASSERT_EQ(declare().GenerateDeclareInfo("201403", declaration.get()), 0) << DeclareMessage();
  Ref<RecordedBar> send = MakeRef<RecordedBar>();
  Ref<IJWRYNDSBDeclareInfos> infos = declare().NewDeclareInfos();
  infos->Add(Stored("201403", "1").get());
  ASSERT_EQ(declare().Declare(infos.get(), send.get()), 0) << DeclareMessage();

  struct Run {
    const char* name;
    RecordedBar& bar;
    size_t counting;  // phases that show counts, at least
  } runs[] = {{"generation", *generation, 2}, {"load", *load, 1}, {"declaration", *declaration, 0}, {"send", *send, 0}};
  for (const Run& run : runs) {
    if (run.bar.phases.back().empty()) run.bar.phases.pop_back();
    size_t counting = 0;
    for (size_t p = 0; p < run.bar.phases.size(); ++p) {
      ExpectFollowsItsCounts(run.bar.phases[p], std::string(run.name) + " phase " + std::to_string(p + 1));
      std::string words;
      int i = 0, n = 0;
      for (const RecordedBar::Shown& s : run.bar.phases[p])
        if (CountOf(s.text, words, i, n)) {
          ++counting;
          break;
        }
    }
    EXPECT_GE(counting, run.counting) << run.name;
  }
  // The send's long parts step: the withholding report (the first 30 % of
  // the business files' 70 %) by its 3900 rows, the settlement file (their
  // last 40 %) by its 300 summaries; not one leap each.
  size_t withinReport = 0, withinSettlements = 0;
  for (const auto& phase : send->phases)
    for (const RecordedBar::Shown& s : phase) {
      withinReport += s.share > 0 && s.share < 0.21;
      withinSettlements += s.share > 0.42 && s.share < 0.7;
    }
  EXPECT_GT(withinReport, 100u);
  EXPECT_GT(withinSettlements, 100u);
  // The summaries' count leads while each one's rows count beside it.
  bool nested = false;
  for (const auto& phase : generation->phases)
    for (const RecordedBar::Shown& s : phase) nested = nested || s.text.find("] 正在新增[") != std::string::npos;
  EXPECT_TRUE(nested);
}

}  // namespace
}  // namespace kq::test
