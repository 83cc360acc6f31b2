// The bureau reads a declaration for real: envelope, Base64 zip, the four
// files against its schemas, and the checks of their content.
#include <gtest/gtest.h>

#include <functional>

#include "bureau_fixture.h"

namespace kq::test {
namespace {

using bureau::HeldDeclaration;

// These four names are keys into DeclarationFiles::files and also the names of the checks on those
// files, so they must stay equal to what BuildFiles uses.
constexpr const char* kReport = "TaxMLBd_BDA0610135.xml";
constexpr const char* kPersonnel = "TaxMLBd_WJRYCJXX_v1.0.xml";
constexpr const char* kSettlement = "TaxMLBd_WJRYNDQSXX_v1.0.xml";
constexpr const char* kCertificate = "TaxML_I_GS_SB_010_Request.xml";

// The pointer refers into d.checks and lasts no longer than d; null means that every check passed.
const bureau::CheckOutcome* FirstFailed(const HeldDeclaration& d) {
  for (const auto& c : d.checks)
    if (!c.ok) return &c;
  return nullptr;
}

// Changes the first occurrence only. A text that is not found fails the test, so a fault cannot
// silently go unapplied after BuildFiles changes its output. The ASSERT leaves this helper, not
// the test that called it.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  size_t pos = text.find(from);
  ASSERT_NE(pos, std::string::npos) << from;
  text.replace(pos, from.size(), to);
}

TEST_F(BureauTest, AWellMadeDeclarationIsReceivedAndPassesEveryCheck) {
  DeclarationFiles d;
  d.BuildFiles();
  ASSERT_EQ(Send(d), 0);
  EXPECT_EQ(net_->ErrorInfo()->GetErrorMessage(), "received");

  std::vector<HeldDeclaration> held = Held();
  ASSERT_EQ(held.size(), 1u);
  const HeldDeclaration& h = held[0];
  EXPECT_EQ(h.WYSBH, d.Serial());
  EXPECT_EQ(h.sender, d.nsrsbh);
  EXPECT_EQ(h.SDYF, "201312");
  EXPECT_EQ(h.BBLB, "1");
  EXPECT_EQ(h.SBLX, 0);
  EXPECT_EQ(h.taxpayers, 2);
  EXPECT_EQ(h.rows, 3);
  // Amounts are held in ten-thousandths: 28740.00 becomes 287400000.
  EXPECT_EQ(h.ynse, 287400000);  // 5295 + 0 + 23445
  EXPECT_EQ(h.tax, 52950000);    // to pay: the bonus's tax was withheld
  EXPECT_TRUE(h.accepted);
  std::vector<std::string> names;
  for (const auto& c : h.checks) {
    names.push_back(c.name);
    EXPECT_TRUE(c.ok) << c.name << ": " << c.message;
  }
  // The order counts as well as the names, because FirstFailed reports the earliest failure.
  EXPECT_EQ(names, (std::vector<std::string>{"envelope", "archive", kReport, kPersonnel, kSettlement, kCertificate,
                                             "request", "sender", "password", "totals", "kjrs", "certificate",
                                             "rows"}));
}

// The files made again with the first row changed, so that every other
// check still agrees with the rows.
void Rebuild(DeclarationFiles& d, const std::function<void(FileRow&)>& change) {
  // The row must change before the files are built, so that totals and certificate are computed
  // from the new values. Otherwise the totals check would fail ahead of the rows check that these
  // faults aim at.
  change(d.rows[0]);
  d.BuildFiles();
}

// One fault each: the declaration is still received (the answer comes
// later, through the feedback), held as refused, and the first failed
// check names what is wrong.
struct Fault {
  const char* what;
  std::function<void(DeclarationFiles&)> spoil;  // after the files are built
  const char* check;
  const char* message;  // part of the check's message
};

// The expected messages follow from the default rows. The certificate's item 101060100 is split
// into two entries, so 30001 plus 3000 gives 33001.00 against 33000.00. Setting the untaxed
// entry's kjskrc to 1 makes 2 for that item, against one taxed row.
const Fault kFaults[] = {
    {"a total changed",
     [](DeclarationFiles& d) { Replace(d.files[kReport], "<hjSre>153000</hjSre>", "<hjSre>153000.01</hjSre>"); },
     "totals", "hjSre 153000.01 is not the sum of the rows' sre 153000.00"},
    {"kjrs not the row count", [](DeclarationFiles& d) { Replace(d.files[kReport], "<kjrs>3</kjrs>", "<kjrs>4</kjrs>"); },
     "kjrs", "kjrs 4 is not the number of rows 3"},
    {"files of another agent than the sender", [](DeclarationFiles& d) { d.nsrsbh = "911101087000000999"; }, "sender",
     "names the agent 911101087000000001, not the sender 911101087000000999"},
    {"a certificate entry of another agent",
     [](DeclarationFiles& d) {
       // Entry 1 is hit because Replace takes the first match.
       Replace(d.files[kCertificate], "<kjywrsbh>911101087000000001</kjywrsbh>", "<kjywrsbh>X</kjywrsbh>");
     },
     "sender", "certificate entry 1 names the agent X"},
    {"a wrong password", [](DeclarationFiles& d) { d.password = "0000"; }, "password", "wrong"},
    {"a certificate amount off",
     [](DeclarationFiles& d) { Replace(d.files[kCertificate], "<sre>30000</sre>", "<sre>30001</sre>"); }, "certificate",
     "taxable item 101060100: sre 33001.00 is not the report's 33000.00"},
    {"a certificate count off",
     [](DeclarationFiles& d) { Replace(d.files[kCertificate], "<kjskrc>0</kjskrc>", "<kjskrc>1</kjskrc>"); },
     "certificate", "kjskrc 2 is not the report's 1 taxed rows"},
    {"a file not well-formed", [](DeclarationFiles& d) { Replace(d.files[kPersonnel], "</wjrycjxx>", ""); }, kPersonnel,
     "not well-formed"},
    {"a file not valid", [](DeclarationFiles& d) { Replace(d.files[kSettlement], "<zhns>0</zhns>", ""); }, kSettlement,
     "not valid"},
    {"an amount that is no number",
     [](DeclarationFiles& d) { Replace(d.files[kReport], "<sre>3000.00</sre>", "<sre>3千</sre>"); }, kReport,
     "not valid"},
    {"a negative tax",
     [](DeclarationFiles& d) { Rebuild(d, [](FileRow& r) { r.ynse = r.ybtse = "-99699.00"; }); }, "rows",
     "row 1 (John Smith): ynse -99699.00 is negative"},
    {"a rate the table does not have", [](DeclarationFiles& d) { Rebuild(d, [](FileRow& r) { r.sl1 = "0.27"; }); },
     "rows", "row 1 (John Smith): the rate 0.27 with the quick deduction 0.00 is no bracket of the tax table"},
    {"more tax than the table's",
     [](DeclarationFiles& d) { Rebuild(d, [](FileRow& r) { r.ynse = r.ybtse = "6000.00"; }); }, "rows",
     "row 1 (John Smith): ynse 6000.00 is more than ynssde 25200.00 at 25 % less 1005.00"},
    {"a wage rate of another bracket",
     [](DeclarationFiles& d) {
       // The tax is made to fit the wrong rate: 25200 at 0.2 is 5040, less 555 gives 4485. Rate,
       // deduction and tax then agree with one another, and what is left to object to is the
       // bracket.
       Rebuild(d, [](FileRow& r) {
         r.sl1 = "0.2";
         r.ynse = r.ybtse = "4485.00";
       });
     },
     "rows", "row 1 (John Smith): ynssde 25200.00 is in the bracket of 25 %, not 20 %"},
    {"a file missing from the archive", [](DeclarationFiles& d) { d.files.erase(kCertificate); }, "archive",
     "the archive lacks TaxML_I_GS_SB_010_Request.xml"},
    {"an extra file in the archive", [](DeclarationFiles& d) { d.files["extra.xml"] = "<a/>"; }, "archive",
     "holds 5 files"},
};

TEST_F(BureauTest, EachFaultIsRefusedByTheCheckThatFindsIt) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.what);
    DeclarationFiles d;
    d.BuildFiles();
    f.spoil(d);
    ASSERT_EQ(Send(d), 0);
    // The same serial sent again replaces what the bureau held.
    std::vector<HeldDeclaration> held = Held();
    // The bureau keeps its declarations through the whole loop. The fault that changes nsrsbh also
    // changes the serial and so leaves a second one held; later rounds must pick out their own.
    std::erase_if(held, [&](const HeldDeclaration& h) { return h.WYSBH != d.Serial(); });
    ASSERT_EQ(held.size(), 1u);
    EXPECT_FALSE(held[0].accepted);
    const bureau::CheckOutcome* failed = FirstFailed(held[0]);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->name, f.check);
    EXPECT_NE(failed->message.find(f.message), std::string::npos) << failed->message;
  }
}

TEST_F(BureauTest, ARequestWithoutSerialIsNotTaken) {
  // Nothing is set in the head, so the refusal comes back as the result of Send and no declaration
  // is held.
  Ref<INetRequest> request = net_->NewRequest("6012");
  EXPECT_EQ(net_->Send(request.get()), 9999);
  EXPECT_EQ(net_->ErrorInfo()->GetErrorMessage(), "the declaration request names no serial");
  EXPECT_TRUE(Held().empty());
}

TEST_F(BureauTest, WhatTheBureauHoldsLastsOverARestart) {
  DeclarationFiles d;
  d.BuildFiles();
  ASSERT_EQ(Send(d), 0);
  // Set before the restart, so that the pending answer is tested for lasting along with the
  // declaration.
  SetAnswer("6012", 9001, "busy");
  // The old bureau has to end first: StartBureau alone would open the same database while the old
  // one still ran. The new one may get another port, hence the new address for net_.
  bureau_.reset();
  StartBureau();
  net_->SetBureauUrl(bureau_->Url());

  std::vector<HeldDeclaration> held = Held();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_TRUE(held[0].accepted);
  // The kept answer applies to one request: the first Send gets 9001 and the second is received as
  // usual.
  EXPECT_EQ(Send(d), 9001);
  EXPECT_EQ(Send(d), 0);
}

}  // namespace
}  // namespace kq::test
