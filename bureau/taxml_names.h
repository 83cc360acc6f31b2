// The names of what a declaration sends: the four business files, the
// schemas the bureau holds for them and for the envelope.
#pragma once

namespace kq::bureau {

inline constexpr const char* kWithholdingReport = "TaxMLBd_BDA0610135.xml";          // file 1
inline constexpr const char* kPersonnelData = "TaxMLBd_WJRYCJXX_v1.0.xml";           // file 2
inline constexpr const char* kSettlementDetails = "TaxMLBd_WJRYNDQSXX_v1.0.xml";     // file 3
inline constexpr const char* kCertificate = "TaxML_I_GS_SB_010_Request.xml";         // file 4

inline constexpr const char* kEnvelopeSchema = "technic_service.xsd";
inline constexpr const char* kDeclarationSchema = "TaxML_I_NF_SB_079_Request_V1.0.xsd";

// Each business file with the schema it must satisfy, in the order they are checked.
struct BusinessFile {
  const char* name;
  const char* schema;
};
inline constexpr BusinessFile kBusinessFiles[] = {
    {kWithholdingReport, "TaxMLBDA0610135_v1.1.xsd"},
    {kPersonnelData, "TaxMLBd_WJRYCJXX_v1.0.xsd"},
    {kSettlementDetails, "TaxMLBd_WJRYNDQSXX_v1.0.xsd"},
    {kCertificate, "TaxML_I_GS_SB_010_Request_V1.0.xsd"},
};

inline constexpr const char* kSchemaFiles[] = {
    kEnvelopeSchema, kDeclarationSchema, "TaxMLBDA0610135_v1.1.xsd", "TaxMLBd_WJRYCJXX_v1.0.xsd",
    "TaxMLBd_WJRYNDQSXX_v1.0.xsd", "TaxML_I_GS_SB_010_Request_V1.0.xsd", "TaxML_feedback_members.xsd",
};

}  // namespace kq::bureau
