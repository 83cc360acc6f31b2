/*
 * Applies a bureau's answer package to the declaration whose serial is in the package's file name.
 * A first pass goes through the unpacked members in list order; a second one, for invalidation
 * answers, runs when the declaration's ZFBZ is 2 after the first. The handlers share one
 * declaration object, so what one member sets is what the next one sees. Lines of the first pass
 * and of the identification update gather in separate buffers, and which of them reach the report
 * is decided once the passes have ended. A failing step ends the package with its reason in the
 * report; undoing the changes is left to the caller.
 */
#include "src/declare/feedback_package.h"

#include <filesystem>
#include <vector>

#include "kq/base/format.h"
#include "src/declare/clock.h"
#include "src/declare/declare_info.h"
#include "src/declare/declare_invalid.h"
#include "src/declare/declare_steps.h"
#include "src/declare/feedback_members.h"
#include "src/declare/taxml_text.h"
#include "src/frame/log.h"
#include "src/frame/services.h"

namespace kq {

namespace {

using namespace feedback;

const std::string kRule(66, '-');
const std::string kStarRule(66, '*');
constexpr const char* kIllegalMember = "处理反馈信息出错！具体信息：申报反馈文件非法！";
constexpr const char* kIllegalBody = "处理申报反馈信息出错！具体信息：申报反馈文件非法！";
constexpr const char* kSerialMismatch = "校验出错，反馈和本地WYSBH不匹配。";

// The status carries a general text; the specific reason has to be appended to the report or to
// one of the buffers before this is returned.
Status PackageFailed() { return Status::Error(kErrBusiness, "反馈包未能处理"); }

std::string SectionHead(const char* title) { return std::string(kCrLf) + kRule + kCrLf + title + kCrLf; }

// The serial with its time-stamp field (the third "_"-separated one) made
// anew, so the next submission carries a new serial.
std::string WithFreshTimeStamp(const std::string& wysbh) {
  // "a_b_c_d" splits into four fields and comes back as "a_b_", the new stamp, "_d". With "a_b"
  // there are two fields, no third one to replace, and the serial is returned unchanged.
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = wysbh.find('_', start)) != std::string::npos; start = at + 1)
    fields.push_back(wysbh.substr(start, at - start));
  // The last field has no "_" after it, so the loop leaves it for this line.
  fields.push_back(wysbh.substr(start));
  if (fields.size() < 3) return wysbh;
  fields[2] = FreshTimeStamp17();
  std::string out;
  for (const std::string& f : fields) out += (out.empty() ? "" : "_") + f;
  return out;
}

// The register's cached list, or why it cannot be read.
Status DeclarationList(TJWRYNDSBDeclareManager& manager, Ref<IJWRYNDSBDeclareInfos>& infos) {
  return manager.CachedInfos(&infos);
}

// The part stays empty until FirstPass fills it in; InvalidationPass relies on that and does not
// open the files again to find their part.
struct Member {
  std::string path, part;
};

// Identification numbers applied per batch: the member is read forward, so
// its length does not count in memory.
constexpr size_t kZrrxxBatch = 1000;

// Holds the state of one package. The members, the buffers and the declaration are filled in as
// Apply proceeds, so an object serves for a single Apply.
class Package {
 public:
  Package(TJWRYNDSBDeclareManager& manager, IProgressView* view) : manager_(manager), view_(view) {}

  Status Apply(const std::string& path, std::string& report);

 private:
  Status Unpack(const std::string& path, std::string& report);
  Status FirstPass();
  Status InvalidationPass(std::string& report);
  Status DealwithSbfkwj(const Member& m);
  Status DealwithKkfkwj(const Member& m);
  Status Dealwithzffkwj(const Member& m, std::string& report);
  Status DealwithFkxx(const Member& m);
  Status UpdateNsrsbh(const Member& m);
  Status UpdateEntries(const std::string& path, int& total, int& updated);

  TJWRYNDSBDeclareManager& manager_;
  IProgressView* view_;
  Ref<IJWRYNDSBDeclareInfo> info_;
  std::string digest_;
  // Kept apart from the declaration's own WYSBH, which DealwithSbfkwj may replace while the
  // package is being applied.
  std::string serial_;  // as the package's name gives it
  std::vector<Member> members_;
  std::string pass_;    // what the first pass wrote
  std::string update_;  // what the identification update wrote
};

// Finds the declaration from the file name, runs the passes and puts the report together. The two
// early returns, for an unreadable list and an unknown serial, leave before the star rule is
// added.
Status Package::Apply(const std::string& path, std::string& report) {
  const std::string name = Trimmed(std::filesystem::path(path).filename().string());
  // The split is at the first "_", because the serial contains "_" itself: "ab12_x_y_z.zip" gives
  // the digest "ab12" and the serial "x_y_z". Without any "_" the digest is empty and the whole
  // name counts as the rest.
  const size_t underscore = name.find('_');
  digest_ = underscore == std::string::npos ? std::string() : name.substr(0, underscore);
  const std::string rest = underscore == std::string::npos ? name : name.substr(underscore + 1);
  // Drops the four characters of ".zip". The length test keeps the subtraction from wrapping below
  // zero on a shorter name, which gets an empty serial.
  serial_ = rest.size() >= 4 ? rest.substr(0, rest.size() - 4) : std::string();
  Ref<IJWRYNDSBDeclareInfos> infos;
  if (Status listed = DeclarationList(manager_, infos); !listed.ok()) {
    report += kCrLf + listed.text();
    return listed;
  }
  info_ = infos->FindByWYSBH(serial_);
  if (!info_) {
    // What earlier packages reported stays: their changes were kept.
    report += std::string(kCrLf) + kNotThisDeclaration;
    return PackageFailed();
  }
  report += std::string(kCrLf) + "【" + info_->GetBBMC() + "】" + kCrLf;

  Status outcome = Unpack(path, report);
  if (outcome.ok()) outcome = FirstPass();
  // The first pass's lines are shown when a step failed or when no invalidation is pending. With
  // ZFBZ at 2 the report shows the invalidation outcome in their place. ZFBZ is read after the
  // first pass because result 6 of a declaration record sets it to 1.
  if (!outcome.ok()) {
    report += pass_;
  } else if (info_->GetZFBZ() == 2) {
    outcome = InvalidationPass(report);
  } else {
    report += pass_;
  }
  // Added in every branch, so the outcome of an identification update is seen even where the first
  // pass's lines are left out.
  if (!update_.empty()) report += kCrLf + update_;
  // The rule goes in front of the whole report, including what it held before this package.
  report = kStarRule + kCrLf + report;
  return outcome;
}

// Fills members_ from the file list Unzip hands back. The folder name carries a fresh time stamp,
// which keeps the members of different packages apart.
Status Package::Unpack(const std::string& path, std::string& report) {
  const std::string folder = AppEnvironment()->WorkDir() + FreshTimeStamp17() + "1";
  std::string list;
  if (!BaseFuncs()->Unzip(path, folder, list)) {
    LogError("解压缩反馈文件失败：" + path);
    report += "解析反馈文件失败。原因：解压缩失败。";
    return PackageFailed();
  }
  // The list is separated by CR LF and empty lines are skipped: "a.xml", CR LF, CR LF, "b.xml"
  // gives two members. A last line without CR LF ends at the list's size, and start then lies
  // beyond it, which ends the loop.
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find("\r\n", start);
    if (end == std::string::npos) end = list.size();
    if (end > start) members_.push_back({list.substr(start, end - start), {}});
    start = end + 2;
  }
  if (members_.empty()) {
    report += "解析反馈文件失败。原因：反馈文为空。";
    return PackageFailed();
  }
  return Status::Ok();
}

// Records each member's part and applies it at once. A "zffk" member is left for InvalidationPass,
// and a part with no branch here passes without effect. The first failure stops the pass, so later
// members keep an empty part.
Status Package::FirstPass() {
  for (Member& m : members_) {
    if ((m.part = PartOf(m.path)).empty()) {
      pass_ += kIllegalMember;
      return PackageFailed();
    }
    if (m.part == "zrrxx") {
      KQ_RETURN_IF_ERROR(UpdateNsrsbh(m));
    } else if (m.part == "kkfkbody") {
      KQ_RETURN_IF_ERROR(DealwithKkfkwj(m));
    } else if (m.part == "sbfkbody") {
      KQ_RETURN_IF_ERROR(DealwithSbfkwj(m));
    } else if (m.part == "fkxxbody") {
      KQ_RETURN_IF_ERROR(DealwithFkxx(m));
    }
  }
  return Status::Ok();
}

Status Package::InvalidationPass(std::string& report) {
  bool found = false;
  for (const Member& m : members_) {
    if (m.part != "zffk") continue;
    found = true;
    KQ_RETURN_IF_ERROR(Dealwithzffkwj(m, report));
  }
  if (found) return Status::Ok();
  // A pending invalidation without any "zffk" member counts as not received by the bureau: ZFBZ
  // becomes -1 and is saved. That is an outcome to record, not an error, hence the Ok below.
  info_->SetZFBZ(-1);
  if (Status saved = SaveDeclaration(manager_, info_.get()); !saved.ok()) {
    report += saved.text();
    return saved;
  }
  report += SectionHead("作废反馈信息如下：") + "作废反馈信息：由于网络原因，税局尚未收到您的作废请求，本次作废失败。";
  return Status::Ok();
}

// Applies each declaration result to the shared declaration and saves it record by record. The
// serial is compared afresh for every record, against the value the declaration holds at that
// moment.
Status Package::DealwithSbfkwj(const Member& m) {
  pass_ += SectionHead("申报反馈信息如下：");
  std::vector<SbfkRecord> records;
  if (!ReadSbfk(m.path, records)) {
    pass_ += kIllegalBody;
    return PackageFailed();
  }
  for (const SbfkRecord& r : records) {
    if (r.jywysbh != info_->GetWYSBH()) {
      pass_ += kSerialMismatch;
      return PackageFailed();
    }
    pass_ += MonthLine(info_->GetSDYF());
    // Tells the common block after the switch whether to stamp the declaration with time, message
    // and digest; cases that must leave those fields alone clear it.
    bool applied = true;
    switch (r.sfcg) {
      case 7:
        // Result 7 has the effect of result 0 when SBFS is 0. With any other SBFS the fall-through
        // changes nothing, though the declaration is still saved and the message still reported.
        applied = info_->GetSBFS() == 0;
        [[fallthrough]];
      case 0:
        if (applied) {
          info_->SetSBBZ(1);
          info_->SetSBFKBZ(4);
          info_->SetWYSBH(WithFreshTimeStamp(info_->GetWYSBH()));
        }
        break;
      case 1:
        info_->SetSBFKBZ(3);
        // An amount of at most 1 also settles the deduction flag, giving the same pair of flags as
        // result 3.
        if (info_->GetSJYNSE() <= Currency::FromInt(1)) info_->SetKKFKBZ(3);
        break;
      case 2:
        info_->SetSBFKBZ(5);
        break;
      case 3:
        info_->SetSBFKBZ(3);
        info_->SetKKFKBZ(3);
        break;
      case 6:
        // This case sets its own fields and hands the declaration to DoInvalidAmendDeclare, so
        // both the common block and the save below are skipped for it.
        applied = false;
        info_->SetSBFKXX(r.fkxx);
        info_->SetZFBZ(1);
        info_->SetSBBZ(3);
        info_->SetSBFKBZ(6);
        if (Status withdrawn = DoInvalidAmendDeclare(manager_, info_.get(), view_); !withdrawn.ok()) {
          pass_ += withdrawn.text();
          return withdrawn;
        }
        break;
      default:
        applied = false;
    }
    if (applied) {
      info_->SetKKFS(0);
      info_->SetSBFKSJ(NowDateTime());
      info_->SetSBFKXX(r.fkxx);
      info_->SetMD5BM(digest_);
    }
    if (r.sfcg != 6) {
      if (Status saved = SaveDeclaration(manager_, info_.get()); !saved.ok()) {
        pass_ += saved.text();
        return saved;
      }
    }
    pass_ += "申报反馈信息：" + r.fkxx + kCrLf;
  }
  return Status::Ok();
}

// Copies each deduction result into the declaration, then adjusts amount and flag before saving.
Status Package::DealwithKkfkwj(const Member& m) {
  pass_ += SectionHead("扣款反馈信息如下：");
  std::vector<KkfkRecord> records;
  if (!ReadKkfk(m.path, records)) {
    pass_ += kIllegalBody;
    return PackageFailed();
  }
  const Currency one = Currency::FromInt(1);
  for (const KkfkRecord& r : records) {
    if (r.jywysbh != info_->GetWYSBH()) {
      pass_ += kSerialMismatch;
      return PackageFailed();
    }
    pass_ += MonthLine(info_->GetSDYF());
    info_->SetKKFKBZ(r.sfcg);
    info_->SetKKFS(0);
    info_->SetSBFKSJ(NowDateTime());
    info_->SetSJYNSE(r.ykkhj);
    info_->SetSJYJSE(r.ykje);
    info_->SetKKFKXX(r.fkxx);
    // These two lines depend on their order. With flag 1, due 0 and deducted 0.50, the first sets
    // the deducted amount to 0 and the second turns the flag to 3; the other way round the flag
    // would be 3 already and the 0.50 would stay.
    if (info_->GetSJYJSE() < one && info_->GetKKFKBZ() == 1) info_->SetSJYJSE(Currency{});
    if (info_->GetSJYNSE() == Currency{} && info_->GetKKFKBZ() == 1) info_->SetKKFKBZ(3);
    if (Status saved = SaveDeclaration(manager_, info_.get()); !saved.ok()) {
      pass_ += saved.text();
      return saved;
    }
    pass_ += r.fkxx + kCrLf;
  }
  return Status::Ok();
}

// Writes straight into the report, since the first pass's buffer is not shown in this branch. Both
// the serial and ZFPCH must match before any field is changed.
Status Package::Dealwithzffkwj(const Member& m, std::string& report) {
  report += SectionHead("作废反馈信息如下：");
  ZffkFields f;
  // A result that is no number is no answer this package can apply.
  if (!ReadZffk(m.path, f) || !IsInteger(f.SFCG)) {
    report += kIllegalBody;
    return PackageFailed();
  }
  if (f.WYSBH != info_->GetWYSBH()) {
    report += kSerialMismatch;
    return PackageFailed();
  }
  if (f.ZFPCH != info_->GetZFPCH()) {
    report += "校验出错，反馈和本地ZFPCH不匹配。";
    return PackageFailed();
  }
  info_->SetZFFKXX(f.FKXX);
  info_->SetZFBZ(IntegerOr0(f.SFCG));
  info_->SetSBFKSJ(NowDateTime());
  if (Status saved = SaveDeclaration(manager_, info_.get()); !saved.ok()) {
    report += saved.text();
    return saved;
  }
  report += MonthLine(info_->GetSDYF()) + "作废反馈信息：" + f.FKXX + kCrLf;
  return Status::Ok();
}

Status Package::DealwithFkxx(const Member& m) {
  // The package's own declaration is the one it was found by, also when a
  // refusal in this package gave it a new serial already.
  const std::string serial = ReadFkxxSerial(m.path);
  Ref<IJWRYNDSBDeclareInfo> info = info_;
  // Compared with the serial from the file name, not with the declaration's current one. Another
  // serial, or none, is looked up in the register's list.
  if (serial.empty() || serial != serial_) {
    Ref<IJWRYNDSBDeclareInfos> infos;
    if (Status listed = DeclarationList(manager_, infos); !listed.ok()) {
      pass_ += listed.text();
      return listed;
    }
    info = infos->FindByWYSBH(serial);
  }
  // A summary changes no declaration, so one that matches none is noted in the report and the
  // package goes on.
  if (!info) {
    pass_ += std::string(kCrLf) + kNotThisDeclaration;
    return Status::Ok();
  }
  const Currency due = info->GetSJYNSE(), paid = info->GetSJYJSE();
  // Never below zero: due 100 and paid 30 leave 70, while due 100 and paid 120 leave 0.
  const Currency unpaid = due - paid < Currency{} ? Currency{} : due - paid;
  pass_ += std::string(kCrLf) + MonthLine(info->GetSDYF()) + "申报结果：" + SBFKBZName(info->GetSBFKBZ()) + kCrLf +
           Format("扣款结果：应扣款金额：%.2f，已扣款金额：%.2f，未扣款金额：%.2f", due.ToDouble(), paid.ToDouble(),
                  unpaid.ToDouble()) +
           kCrLf;
  return Status::Ok();
}

// Checks the head before touching the register: format first, then ownership, then whether there
// is anything to update. Each refusal has its own line in update_ and fails the package.
Status Package::UpdateNsrsbh(const Member& m) {
  update_ += SectionHead("更新纳税人识别号结果如下：");
  auto failed = [&](const char* message) {
    update_ += std::string(message) + kCrLf;
    return PackageFailed();
  };
  ZrrxxHead head;
  if (!ReadZrrxxHead(m.path, head)) return failed("XML文件格式不正确！");
  if (head.kjywrsbh != Agent()->NSRSBH()) return failed("该文件不属于当前扣缴义务人！");
  if (!head.hasChildren) return failed("纳税人信息为空，不需要更新！");
  int total = 0, updated = 0;
  // Turns an exception from reading or from the register into a failed status, so the report gets
  // a line for it. The counts are written on success alone.
  try {
    KQ_RETURN_IF_ERROR(UpdateEntries(m.path, total, updated));
  } catch (const std::exception& e) {
    LogError(std::string("[TJWRYNDSBDeclareManager.UpdateNsrsbh]") + e.what());
    return failed("处理外籍更新文件出错！");
  }
  update_ += Format("一共%d个人，成功更新%d个人。", total, updated) + kCrLf;
  return Status::Ok();
}

// Counts through the reference parameters. Three children, of which one is no "zrrxxmx" and one
// names an unknown taxpayer, give total 3 and updated 1.
Status Package::UpdateEntries(const std::string& path, int& total, int& updated) {
  Ref<IZZLXCodeDict> types = QueryRef<IZZLXCodeDict>(ZZLXDict().get());
  if (!types) throw Error("证照类型字典不可用");
  Ref<IBaseFuncs> base = BaseFuncs();
  ITaxNsrManager* taxpayers = TaxNsrManager();
  if (!taxpayers) throw Error("纳税人管理服务不可用");
  const bool read = ReadZrrxxEntries(path, kZrrxxBatch, [&](const std::vector<ZrrxxEntry>& batch) {
    for (const ZrrxxEntry& e : batch) {
      ++total;
      if (!e.isEntry) continue;
      const int32_t answer = taxpayers->SetIdentificationNumber(
          types->LocalCode(e.zzlxDm), base->NormalizeIdNumber(e.zzhm), base->NormalizeIdNumber(e.nsrsbh));
      // 1: no such taxpayer; below 0: the register failed, which fails the
      // package rather than counting as a taxpayer not found.
      if (answer < 0) throw Error("纳税人识别号更新失败");
      if (answer == 0) ++updated;
    }
  });
  // Read whole by the part's check already: a second read that fails is
  // the file's fault now (removed, unreadable).
  if (!read) throw Error("外籍更新文件读取失败");
  return Status::Ok();
}

}  // namespace

std::string MonthLine(const std::string& sdyf) {
  // "202403" gives 2024 and 03. The size test matters for texts under four characters, where
  // substr(4, 2) would throw; the month is then left blank.
  return "所得月份：" + sdyf.substr(0, 4) + "年" + (sdyf.size() > 4 ? sdyf.substr(4, 2) : std::string()) + "月" + kCrLf;
}

Status SaveHQFKXX(TJWRYNDSBDeclareManager& manager, const std::string& path, std::string& report,
                  IProgressView* view) {
  // A new Package for each call, so no members or lines carry over from the package before.
  return Package(manager, view).Apply(path, report);
}

}  // namespace kq
