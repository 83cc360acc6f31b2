// A feedback package over any bytes, read as the module reads one: unpacked
// into a folder of its own (the host's extraction), each member's part named
// and the member read by the reader of its part. Nothing raises, every file
// unpacked lies in the folder, and a refused package leaves nothing.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/feedback_members.h"
#include "fuzz/sandbox.h"
#include "fuzz/targets.h"
#include "fuzz/zip_archive.h"
#include "host/zip_files.h"
#include "src/declare/feedback_members.h"

namespace kq::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLimit = 1 << 20;

// Reads the member by the reader its part names; false when it does not read.
bool ReadMember(const std::string& path) {
  const std::string part = feedback::PartOf(path);
  std::vector<feedback::SbfkRecord> sbfk;
  std::vector<feedback::KkfkRecord> kkfk;
  feedback::ZffkFields zffk;
  feedback::ZrrxxHead zrrxx;
  if (part == "sbfkbody") return feedback::ReadSbfk(path, sbfk);
  if (part == "kkfkbody") return feedback::ReadKkfk(path, kkfk);
  if (part == "zffk") return feedback::ReadZffk(path, zffk);
  if (part == "zrrxx")
    return feedback::ReadZrrxxHead(path, zrrxx) &&
           feedback::ReadZrrxxEntries(path, 100, [](const std::vector<feedback::ZrrxxEntry>&) {});
  if (part == "fkxxbody") return !feedback::ReadFkxxSerial(path).empty();
  return false;
}

std::string Check(const fs::path& root, std::string_view input) {
  const fs::path package = root / "digest_serial.zip";
  const fs::path folder = root / "members";
  std::ofstream(package, std::ios::binary | std::ios::trunc).write(input.data(), std::streamsize(input.size()));
  std::vector<std::string> members;
  std::string error;
  if (!host::UnzipFiles(package.string(), folder.string(), members, &error, kLimit)) {
    if (fs::exists(folder) && !fs::is_empty(folder)) return "a refused package left members";
    return "";
  }
  for (const std::string& member : members) {
    const fs::path rel = fs::path(member).lexically_relative(folder);
    if (rel.empty() || *rel.begin() == "..") return "a member outside the package's folder: " + member;
    (void)ReadMember(member);  // a member that does not read fails the package, nothing more
  }
  return "";
}

std::string Run(std::string_view input) {
  static Sandbox sandbox("package");
  return RunInSandbox(sandbox, "members", [&](const fs::path& root) { return Check(root, input); });
}

std::vector<std::string> Seeds() {
  std::vector<std::pair<std::string, std::string>> members;
  const std::vector<std::string> docs = FeedbackMemberSeeds();
  for (size_t i = 0; i < docs.size(); ++i) members.emplace_back("m" + std::to_string(i) + ".xml", docs[i]);
  return {Archive(members), Archive({{"../escaped.xml", docs[0]}}), Archive({})};
}

}  // namespace

const Target kFeedbackPackageTarget = {"feedback_package", &Run, &Seeds,
                                       {"PK\x03\x04", "PK\x05\x06", "../", "<sbfkbody>", "<zffk>", "<zrrxx>"}};

}  // namespace kq::fuzz
