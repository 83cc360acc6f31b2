// The submission envelope (technic file): the service head with its expand
// items, and the body that carries the business files (a declaration: their
// zip in Base64 inside an inner TaxML document; an invalidation: the files'
// text itself).
#include <filesystem>
#include <memory>

#include "kq/base/file_system.h"
#include "src/declare/base64_file.h"
#include "src/declare/clock.h"
#include "src/declare/declare_manager.h"
#include "src/declare/declare_step.h"
#include "src/declare/taxml_text.h"
#include "src/frame/log.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/frame/text_file.h"

namespace kq {

namespace {

// The value is inserted as given, so callers escape free text first.
std::string Expand(const char* name, const std::string& value) {
  return "    <expand>        <name>" + std::string(name) + "</name>        <value>" + value + "</value>    </expand>";
}

// The head: five transaction fields and ten expand items.
std::string TechnicHead(TechnicKind kind, IJWRYNDSBDeclareInfo* info, const std::string& stamp) {
  Ref<ISysConfig> config = SysConfig();
  Ref<IKjywrInfo> agent = Agent();
  Ref<IBaseFuncs> base = BaseFuncs();
  Ref<IDeclareEnv> env = DeclareEnv();
  // Set before the head is put together, because the sequenceid item at its end reads the value
  // back from the environment. tran_seq takes an id from a second NewUniqueId call.
  env->SetSequenceId(base->NewUniqueId());
  // Selects the transaction and channel ids; the other fields and items are built the same way for
  // both kinds.
  const bool declaration = kind == TechnicKind::Declaration;
  const std::string tranId = declaration ? config->DeclareTransactionId() : config->InvalidateTransactionId();
  const std::string channelId = declaration ? config->DeclareChannelId() : config->InvalidateChannelId();
  auto field = [](const char* name, const std::string& value) { return "  " + Elem(name, value) + kCrLf; };
  // The stamp is cut by position: its first eight characters become tran_date and the next nine
  // tran_time. It must have at least eight characters, or the second substr throws.
  return std::string("<head>") + kCrLf + field("tran_id", tranId) + field("channel_id", channelId) +
         field("tran_seq", base->NewUniqueId()) + field("tran_date", stamp.substr(0, 8)) +
         field("tran_time", stamp.substr(8, 9)) + Expand("dzqjbs", RequiredSetting("dzqjbs")) +
         Expand("Password", RequiredSetting("Password")) + Expand("jywysbh", Escaped(info->GetWYSBH())) +
         Expand("nsrsbh", agent->NSRSBH()) + Expand("swjgdm", agent->TaxOfficeCode()) + Expand("version", "v1.1") +
         Expand("btfdwbh", Escaped(agent->BureauUnitNo())) + Expand("dzbszhh", Escaped(agent->FilingAccount())) +
         Expand("ProdouctVersion", Escaped(AppEnvironment()->ProductVersion())) +
         Expand("sequenceid", Escaped(env->GetSequenceId())) + "  </head>" + kCrLf;
}

// The inner document of a declaration's body, before and after the Base64
// text of the archive.
struct DeclarationBody {
  // The two halves belong together: before leaves the outer and the nested CDATA section open, and
  // after closes both. In after, the outer parser reads "]]", ends its section at "]]>" and opens
  // another that starts with ">", so the unwrapped inner document again holds a complete "]]>".
  std::string before, after;
};

// The whole taxML document is character data to the envelope's parser; its elements, and the
// nested section around the Base64 text, appear only when the body's text is parsed in turn.
DeclarationBody DeclarationBodyOf(IJWRYNDSBDeclareInfo* info) {
  const std::string ns = TaxMLNamespace();
  DeclarationBody body;
  body.before =
      "<body><![CDATA[" + std::string(kXmlDeclaration) + "<taxML xsi:type=\"sbxxbcrequest\" xmlbh=\"String\" " +
      "bbh=\"String\" xmlmc=\"String\" xsi:schemaLocation=\"" + ns + "TaxML_I_NF_SB_079_Request_V1.0.xsd\" xmlns=\"" +
      ns + "\" xmlns:xsi=\"" + XsiNamespace() + "\">" + Elem("jywysbh", info->GetWYSBH()) +
      Elem("yzpzzlDm", "BDA0610135") + Elem("djxh", Agent()->RegistrationSeq()) +
      Elem("sblxDm", std::to_string(info->GetSBLX())) + Elem("version", "v1.1") + "<ywbw><![CDATA[";
  // The nested section's end is split so that it does not end the outer one.
  body.after = "]]]]><![CDATA[></ywbw>" + Elem("ywlxDm", info->GetBBLB()) + "</taxML>]]></body>" + kCrLf;
  return body;
}

// Turns a failed write into a thrown Error, so the envelope's pieces can be appended in sequence
// without a check after each.
void Append(WritableFile& out, const std::string& text) {
  Status written = out.Append(text);
  if (!written.ok()) throw Error(written.text());
}

}  // namespace

// Wraps the files listed in businessFiles_, so the steps that write them must have run before.
// technicFile receives the path before the file is opened, so it may be set even when the result
// is an error.
Status TJWRYNDSBDeclareManager::GenerateTechnicFile(TechnicKind kind, IJWRYNDSBDeclareInfo* info,
                                                    std::string& technicFile) {
  return RunStep("TJWRYNDSBDeclareManager.GenerateTechnicFile", [&]() -> Status {
    if (businessFiles_.empty()) return Refused(kErrCaught, "组织申报文件失败。原因：没有业务报文。");
    // Taken once, so the archive's name and the head's date and time come from the same moment.
    const std::string stamp = TimeStamp17(NowDateTime());
    Ref<IBaseFuncs> base = BaseFuncs();

    const std::string archive = SendFilePath(stamp + "_KJSDSBGB.zip");
    // Only a declaration is zipped; for an invalidation the archive path goes unused.
    if (kind == TechnicKind::Declaration) {
      std::string list;
      // One path per line, with CRLF between paths and none after the last.
      for (const std::string& file : businessFiles_) list += (list.empty() ? "" : kCrLf) + file;
      if (!base->Zip(archive, list)) return Refused(kErrCaught, "组织申报文件失败。原因：压缩业务报文时失败。");
    }
    // The envelope goes to disk as it is made; its texts as the ANSI code
    // page leaves them (the Base64 text is ASCII).
    technicFile = SendFilePath("technic_file_KJSDSBGB.xml");
    std::unique_ptr<WritableFile> out;
    Status opened = Files().OpenWritable(technicFile, false, &out);
    if (!opened.ok()) throw Error(opened.text());
    const std::string start = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>") + kCrLf +
                              "<service xmlns=\"" + RequiredSetting("ServiceNamespace") + "\" xmlns:xsi=\"" +
                              XsiNamespace() + "\">" + kCrLf + TechnicHead(kind, info, stamp);
    if (kind == TechnicKind::Declaration) {
      // Written in three parts so that the encoded archive goes straight to the output and never
      // joins the surrounding text in memory. The order is fixed: the Base64 text has to land
      // inside the nested section that before leaves open.
      const DeclarationBody body = DeclarationBodyOf(info);
      Append(*out, AnsiText(start + body.before));
      Status encoded = AppendBase64OfFile(archive, *out);
      if (!encoded.ok()) throw Error(encoded.text());
      Append(*out, AnsiText(body.after + "</service>"));
    } else {
      std::string contents;
      // The texts follow one another in list order, each read from a temporary copy instead of the
      // file itself, and all share a single CDATA section.
      for (const std::string& file : businessFiles_) {
        const std::string copy = base->NewTempFileName(".~tmp");
        std::string text;
        KQ_RETURN_IF_ERROR(Files().CopyFile(file, copy));
        KQ_RETURN_IF_ERROR(Files().ReadFile(copy, &text));
        contents += text;
      }
      Append(*out, AnsiText(start + "<body><![CDATA[" + contents + "]]></body>" + kCrLf + "</service>"));
    }
    // A failed close fails the step too, so Ok means that the envelope was written and closed.
    Status closed = out->Close();
    if (!closed.ok()) throw Error(closed.text());
    return Status::Ok();
  });
}

Status TJWRYNDSBDeclareManager::GenerateInvalidFile(IJWRYNDSBDeclareInfo* info, std::string& technicFile) {
  return RunStep("TJWRYNDSBDeclareManager.GenerateInvalidFile", [&]() -> Status {
    // Paths left from an earlier run would otherwise be carried in this envelope as well, as
    // GenerateTechnicFile takes the whole list.
    businessFiles_.clear();
    KQ_RETURN_IF_ERROR(OpenSendFolder(info));
    const std::string ns = TaxMLNamespace();
    const std::string text = std::string(kXmlDeclaration) + kCrLf +
                             "<taxML xsi:type=\"sbbzftjrequest\" bbh=\"String\" xmlbh=\"String\" xmlmc=\"String\" "
                             "xsi:schemaLocation=\"" + ns + kCrLf + "TaxMLBw_GSGL_SB_340_Request_V1.0.xsd\" xmlns=\"" +
                             ns + "\" xmlns:xsi=\"" + XsiNamespace() + "\">" + Elem("jywysbh", Escaped(info->GetWYSBH())) +
                             Elem("lrrDm", "99999999999") + "</taxML>";
    // Also puts the path on the list just cleared; with an empty list GenerateTechnicFile refuses
    // to build the envelope.
    KQ_RETURN_IF_ERROR(WriteBusinessFile(SendFilePath("sh_cxsb_request.xml"), text));
    return GenerateTechnicFile(TechnicKind::Invalidation, info, technicFile);
  });
}

}  // namespace kq
