// File 2, the personnel basic data "TaxMLBd_WJRYCJXX_v1.0.xml": every
// foreign taxpayer of the register with the four units of its file.
#include <memory>

#include "kq/base/file_system.h"
#include "src/declare/declare_manager.h"
#include "src/declare/declare_step.h"
#include "src/declare/taxml_text.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/frame/text_file.h"

namespace kq {

namespace {

// The taxpayer's entry; its name through the name table.
std::string PersonEntry(INsrItem* taxpayer, IZZLXCodeDict* documents, NameTable& names) {
  // Trims before escaping, so unit names and addresses lose outer blanks and control characters;
  // the codes, numbers and postcodes below are escaped without trimming.
  auto text = [](const std::string& s) { return Escaped(Trimmed(s)); };
  // The name is escaped before it is protected, because RestoreNames later inserts the stored
  // string as it stands: "A&B" with an unmappable character must already be in the table in its
  // escaped form. Without a document dictionary the type element is still written, but empty.
  const std::string person = "<wjrygjxx>" + Elem("sfzjlxDm", documents ? documents->BureauCode(taxpayer->ZZLX()) : "") +
                             Elem("sfzjhm", Escaped(taxpayer->ZZHM())) +
                             Elem("xm", names.ProtectName(Escaped(taxpayer->XM()))) +
                             Elem("gjhdqszDm", taxpayer->GJ()) + "</wjrygjxx>";
  const std::string employer = "<jnrzsgxx>" + Elem("dwmc", text(taxpayer->EmployerName())) +
                               Elem("kjywrbm", Escaped(taxpayer->EmployerCode())) +
                               Elem("dwdz", text(taxpayer->EmployerAddress())) +
                               Elem("yzbm", Escaped(taxpayer->EmployerPostcode())) + "</jnrzsgxx>";
  const std::string contractor = "<jnsgqyxx>" + Elem("dwmc", text(taxpayer->ContractorName())) +
                                 Elem("kjywrbm", Escaped(taxpayer->ContractorCode())) +
                                 Elem("dwdz", text(taxpayer->ContractorAddress())) +
                                 Elem("yzbm", Escaped(taxpayer->ContractorPostcode())) + "</jnsgqyxx>";
  const std::string dispatcher = "<jwpqdwxx>" + Elem("dwmc", text(taxpayer->DispatcherName())) +
                                 Elem("dwdz", text(taxpayer->DispatcherAddress())) + "</jwpqdwxx>";
  const std::string payer = "<jwxx>" + Elem("jwzffmc", text(taxpayer->OverseasPayerName())) +
                            Elem("jwlxdz", text(taxpayer->OverseasPayerAddress())) +
                            Elem("yzbm", Escaped(taxpayer->OverseasPayerPostcode())) + "</jwxx>";
  return "<wjrycjxxMx>  " + person + "  " + employer + "  " + contractor + "  " + dispatcher + "  " + payer +
         "</wjrycjxxMx>";
}

}  // namespace

Status TJWRYNDSBDeclareManager::GenerateRptJSWJRFJXX(IJWRYNDSBDeclareInfo* /*info*/) {
  return RunStep("TJWRYNDSBDeclareManager.GenerateRptJSWJRFJXX", [&]() -> Status {
    ITaxNsrManager* nsr = TaxNsrManager();
    if (!nsr) throw Error("创建纳税人管理接口失败！");
    Ref<INsrItems> taxpayers = nsr->AllTaxpayers();
    Ref<IZZLXCodeDict> documents = QueryRef<IZZLXCodeDict>(ZZLXDict());
    // The entries go to the file as they are made, a batch at a time.
    const std::string path = SendFilePath("TaxMLBd_WJRYCJXX_v1.0.xml");
    // On an early return after the open, the path has not yet been added to businessFiles_.
    std::unique_ptr<WritableFile> file;
    KQ_RETURN_IF_ERROR(Files().OpenWritable(path, false, &file));
    const std::string ns = TaxMLNamespace();
    std::string text = std::string(kXmlDeclaration) +
                       " <taxML xsi:type=\"wjrycjRequest\" xmlbh=\"String\" bbh=\"String\" xmlmc=\"String\" "
                       "xsi:schemaLocation=\"" + ns + " TaxMLBd_WJRYCJXX_v1.0.xsd\" xmlns=\"" + ns +
                       "\" xmlns:xsi=\"" + XsiNamespace() + "\"><wjrycjxx><head></head><body>";
    // 262144 bytes. The size is tested after an entry has been added, so a batch may exceed this
    // by part of one entry; the limit bounds memory, not the length of a write.
    constexpr size_t kBatchBytes = 256 << 10;
    // A null list is treated like an empty one: the file is still written, with nothing between
    // its body tags.
    for (int32_t i = 0; taxpayers && i < taxpayers->GetCount(); ++i) {
      Ref<INsrItem> taxpayer = taxpayers->GetNsrItem(i);
      if (!taxpayer || !taxpayer->ForeignFlag()) continue;
      // names_ is a member that outlives this call. Emptying it for each taxpayer restarts the
      // placeholders at [xm0], and is possible only because ThroughAnsi restores the previous
      // entry's name before the loop comes round again.
      names_.Clear();
      // ThroughAnsi takes the table by reference, so it sees the name PersonEntry has just stored.
      text += ThroughAnsi(PersonEntry(taxpayer.get(), documents.get(), names_), names_);
      if (text.size() >= kBatchBytes) {
        KQ_RETURN_IF_ERROR(file->Append(text));
        text.clear();
      }
    }
    text += "</body></wjrycjxx></taxML>";
    // Writes the last partial batch together with the closing tags.
    KQ_RETURN_IF_ERROR(file->Append(text));
    KQ_RETURN_IF_ERROR(file->Close());
    // Listed only after a successful close, since GenerateTechnicFile packs whatever the list
    // holds.
    businessFiles_.push_back(path);
    return Status::Ok();
  });
}

// Writes a business file whose text is already complete, and lists its path only if the write
// succeeded.
Status TJWRYNDSBDeclareManager::WriteBusinessFile(const std::string& path, const std::string& text) {
  KQ_RETURN_IF_ERROR(Files().WriteFile(path, text));
  businessFiles_.push_back(path);
  return Status::Ok();
}

}  // namespace kq
