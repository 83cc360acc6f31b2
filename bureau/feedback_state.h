// What the bureau's feedback side holds beside the received declarations:
// the verdicts, invalidation rules and requests, deductions and assigned
// identification numbers that the next feedback ("6022") reports, and the
// packages it sent. A connection of its own to the bureau's database; every
// operation raises BureauDbError when the database fails.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bureau/bureau_db.h"

namespace kq::bureau {

// How an invalidation request is treated.
inline constexpr const char* kGrant = "grant";
inline constexpr const char* kRefuse = "refuse";
inline constexpr const char* kLose = "lose";

struct Deduction {
  std::string WYSBH;
  int32_t result = 0;  // the deduction flag (1 done, 2 failed, ...)
  int64_t due = 0;     // ten-thousandths
  int64_t paid = 0;
  std::string message;
};

struct Assignment {
  std::string zzlx;  // the document type as the bureau codes it (e.g. 208)
  std::string zzhm, nsrsbh;
};

struct InvalidationRequest {
  std::string WYSBH, ZFPCH, QSRQ, ZZRQ, treatment, message;
  bool reported = false;
};

// What one feedback package of a declaration carries.
struct PackageContent {
  std::string WYSBH, SDYF, sender, digest;
  int32_t result = 0;  // sbfkbody's sfcg
  std::string message;
  bool summary = true;  // fkxxbody
  std::optional<Deduction> deduction;
  std::optional<InvalidationRequest> invalidation;  // its zffk
  std::vector<Assignment> assignments;              // zrrxx
};

// A declaration as the feedback side describes it.
struct FeedbackView {
  std::string WYSBH;
  std::optional<int32_t> verdict;  // the sfcg of the last package sent
  std::optional<InvalidationRequest> invalidation;
  std::vector<Deduction> deductions;
};

// The held declaration a "6047" request names.
struct InvalidationTarget {
  std::string SDYF;
  bool accepted = false;
};

class FeedbackState {
 public:
  FeedbackState(const std::string& path, const std::string& schemaSql);

  void SetVerdict(const std::string& wysbh, int32_t result, const std::string& message);
  void SetInvalidationRule(const std::string& wysbh, const std::string& treatment, const std::string& message);
  void AddDeduction(const Deduction& d);
  void AddAssignment(const Assignment& a);
  void SetBroken(const std::string& businessCode, const std::string& kind);
  std::optional<std::string> TakeBroken(const std::string& businessCode);

  // "6047": the declaration it names, when held.
  std::optional<InvalidationTarget> Target(const std::string& wysbh);
  // The treatment the rules give the declaration's request (grant without one).
  std::string RuleFor(const std::string& wysbh, std::string& message);
  void SaveInvalidation(const InvalidationRequest& r);

  // "6022": the package of a held declaration for the batch the request
  // names, made in one transaction (a verdict set is used, a zffk sent is
  // marked, assignments are sent once when withAssignments); none for a
  // serial the bureau does not hold.
  std::optional<PackageContent> NextPackage(const std::string& wysbh, const std::string& batch, bool withAssignments);

  std::vector<FeedbackView> Views();

 private:
  std::mutex mutex_;
  BureauDb db_;
};

// A fresh digest: 32 hexadecimal digits.
std::string FreshDigest();

}  // namespace kq::bureau
