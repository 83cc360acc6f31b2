// A feedback package over any bytes, applied as the module applies one: in a
// transaction of its own (SaveHQFKXX inside ApplyPackage) on the fuzz host's
// database, which holds two sent declarations, one of them with an
// invalidation pending. The first byte's low bit names the declaration the
// package is for; with its bit 1 set, the rest is the members' texts
// separated by "\x1E", archived here (so that mutations reach the members'
// handlers and the database), else the rest is the archive. Nothing raises, a package that
// fails explains itself in the report and leaves every table as it was, and
// every file unpacked lies in a folder of the package's own. Every input
// starts from the host's starting contents.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "fuzz/feedback_members.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/sandbox.h"
#include "fuzz/targets.h"
#include "fuzz/zip_archive.h"
#include "kq/base/format_sql.h"
#include "src/declare/declare_feedback.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"

namespace kq::fuzz {
namespace {

namespace fs = std::filesystem;

// The serials the member seeds name: a declaration accepted for feedback,
// and one whose invalidation ("A-B-C") is pending.
constexpr const char* kSerials[] = {"SB0604_1_20140401000000000_0_01", "SB0604_1"};

// The two declarations of 201403, inserted before every input.
void InsertDeclarations(FuzzHost& host) {
  const char* times = "'2014-04-01 09:00:00', '1899-12-30 00:00:00', '1899-12-30 00:00:00'";
  host.Exec(FormatSQL("INSERT INTO JWRYNDSBSBB (KJYWRID, SDYF, BBLB, SBLX, SBCS, WYSBH, SBBZ, SBFKBZ, SJYNSE, SBSJ, "
                      "SBFKSJ, ZFSJ) VALUES (1, '201403', '1', 0, 0, %q, 2, 0, 120.5, %s)",
                      {kSerials[0], times}));
  host.Exec(FormatSQL("INSERT INTO JWRYNDSBSBB (KJYWRID, SDYF, BBLB, SBLX, SBCS, WYSBH, SBBZ, SBFKBZ, KKFKBZ, ZFBZ, "
                      "ZFPCH, SBSJ, SBFKSJ, ZFSJ) VALUES (1, '201403', '2', 0, 0, %q, 2, 3, 3, 2, 'A-B-C', %s)",
                      {kSerials[1], times}));
}

// The module's side: the declaration manager over the fuzz host.
struct PackageRun {
  PackageRun() : host(FuzzHost::Get()) {
    RebindHost();  // this program's copy of the module's frame
    manager = MakeRef<TJWRYNDSBDeclareManager>();
    view = ProgressOrDefault(nullptr);
    workDir = AppEnvironment()->WorkDir();
  }
  FuzzHost& host;
  Ref<TJWRYNDSBDeclareManager> manager;
  Ref<IProgressView> view;
  std::string workDir;
};

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().string());
  return names;
}

constexpr char kMemberSeparator = '\x1E';

// The package's bytes the input stands for.
std::string PackageBytes(std::string_view input) {
  if (input.empty()) return {};
  const std::string_view rest = input.substr(1);
  if (!(static_cast<unsigned char>(input[0]) & 2)) return std::string(rest);
  std::vector<std::pair<std::string, std::string>> members;
  for (size_t start = 0;;) {
    const size_t end = std::min(rest.find(kMemberSeparator, start), rest.size());
    members.emplace_back("m" + std::to_string(members.size()) + ".xml", std::string(rest.substr(start, end - start)));
    if (end == rest.size()) break;
    start = end + 1;
  }
  return Archive(members);
}

std::string Check(PackageRun& run, const fs::path& root, std::string_view input) {
  const std::string serial = kSerials[input.empty() ? 0 : static_cast<unsigned char>(input[0]) & 1];
  const fs::path package = root / ("digest_" + serial + ".zip");
  const std::string archive = PackageBytes(input);
  std::ofstream(package, std::ios::binary | std::ios::trunc).write(archive.data(), std::streamsize(archive.size()));

  fs::path work = fs::path(run.workDir).lexically_normal();
  if (!work.has_filename()) work = work.parent_path();
  const fs::path outside = work.parent_path(), log = work / "kq.log";  // the host's log, made at its first line
  const std::set<std::string> workBefore = Names(work), outsideBefore = Names(outside);
  InsertDeclarations(run.host);
  run.manager->ClearDeclareInfos();
  const auto before = run.host.Contents();
  std::string report, problem;
  Status outcome;
  try {
    outcome = ApplyPackage(*run.manager, package.string(), report, run.view.get());
  } catch (const std::exception& e) {
    problem = std::string("ApplyPackage raised ") + e.what();
  } catch (...) {
    problem = "ApplyPackage raised something that is no std::exception";
  }
  const auto now = run.host.Contents();
  if (problem.empty() && !outcome.ok() && now != before) problem = "a package that failed wrote to the database";
  if (problem.empty() && !outcome.ok() && report.empty()) problem = "a package that failed says nothing";
  // Only folders of the package's own are made, in the working folder.
  for (const std::string& name : Names(outside))
    if (!outsideBefore.count(name) && problem.empty()) problem = "a file beside the working folder: " + name;
  const bool refused = report.find("解压缩失败") != std::string::npos;
  for (const std::string& name : Names(work)) {
    if (workBefore.count(name) || name.rfind(log.string(), 0) == 0) continue;
    if (!fs::is_directory(fs::symlink_status(name)) && problem.empty()) problem = "a file in the working folder: " + name;
    if (refused && !fs::is_empty(name) && problem.empty()) problem = "a refused package left members";
    std::error_code ec;
    fs::remove_all(name, ec);
  }
  run.host.Restore(now);
  return problem;
}

std::string Run(std::string_view input) {
  static Sandbox sandbox("package");
  static PackageRun run;
  return RunInSandbox(sandbox, "members", [&](const fs::path& root) {
    fs::create_directories(root / "members");
    return Check(run, root / "members", input);
  });
}

std::string WithSerial(int which, const std::string& archive) { return std::string(1, char(which)) + archive; }

// The members' texts as an input of bit 1.
std::string Members(int which, const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out(1, char(which | 2));
  for (size_t i = 0; i < members.size(); ++i) out += (i ? std::string(1, kMemberSeparator) : "") + members[i].second;
  return out;
}

std::vector<std::string> Seeds() {
  std::vector<std::pair<std::string, std::string>> members;
  const std::vector<std::string> docs = FeedbackMemberSeeds();
  for (size_t i = 0; i < docs.size(); ++i) members.emplace_back("m" + std::to_string(i) + ".xml", docs[i]);
  // Every member kind of one declaration, as the bureau writes them, with a
  // taxpayer of the register to update.
  const std::string ns = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<taxML xmlns=\"http://taxml.bureau.example/data/\">";
  const std::vector<std::pair<std::string, std::string>> whole = {
      {"sbfk.xml", docs[0]},
      {"kkfk.xml", docs[1]},
      {"fkxx.xml", ns + "<fkxxbody><jywysbh>" + kSerials[0] + "</jywysbh></fkxxbody></taxML>"},
      {"zrrxx.xml", ns + "<zrrxx><zrrxxtitle><kjywrsbh>911101087000000001</kjywrsbh></zrrxxtitle><zrrxxbody>"
                         "<zrrxxmx><zzlxDm>208</zzlxDm><zzhm>US5501234</zzhm><nsrsbh>F1</nsrsbh></zrrxxmx>"
                         "</zrrxxbody></zrrxx></taxML>"}};
  const std::vector<std::pair<std::string, std::string>> invalidation = {
      {"zffk.xml", docs[3]}, {"fkxx.xml", docs[2]}};
  const std::vector<std::pair<std::string, std::string>> withdrawal = {
      {"sbfk.xml", ns + "<sbfkbody><sbfk><jywysbh>SB0604_1</jywysbh><sfcg>6</sfcg><fkxx>作废</fkxx></sbfk></sbfkbody>"
                        "</taxML>"}};
  return {WithSerial(0, Archive(whole)),
          WithSerial(1, Archive(invalidation)),
          Members(0, whole),
          Members(1, invalidation),
          Members(1, withdrawal),
          Members(0, members),
          WithSerial(0, Archive(members)),
          WithSerial(0, Archive({{"../escaped.xml", docs[0]}})),
          WithSerial(1, Archive({})),
          WithSerial(0, "not a zip")};
}

}  // namespace

const Target kFeedbackPackageTarget = {"feedback_package", &Run, &Seeds,
                                       {"PK\x03\x04", "PK\x05\x06", "../", "<sbfkbody>", "<zffk>", "<zrrxx>",
                                        "<sfcg>6</sfcg>", "<sfcg>0</sfcg>", "<sfcg>7</sfcg>", "<jywysbh>SB0604_1</jywysbh>", "\x1E",
                                        "<zrrxxmx>", "</zrrxxbody>"}};

}  // namespace kq::fuzz
