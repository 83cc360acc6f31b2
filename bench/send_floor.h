// The send's strong floor: what sending a declaration's four business files
// cannot do without, done directly, as fast as the bureau's own chain runs
// it. The files are zipped with libzip at the module's level, the archive is
// written as Base64 text (the wire's form) and decoded back, and the four
// members are unzipped at once, each on its own thread with its own archive
// over the bytes (as the bureau reads them), into libxml2's SAX parser with
// the bureau's schema plugged in (its fastest validating read, faster than
// `xmllint --stream --schema`); the withholding report's rows are stored
// with one prepared INSERT in one transaction. Nothing is held whole but
// the archive.
#pragma once

#include <libxml/parser.h>
#include <sys/resource.h>
#include <libxml/xmlschemas.h>
#include <sqlite3.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/measure.h"
#include "kq/base/base64.h"

#ifndef KQ_BUREAU_SCHEMA_DIR
#define KQ_BUREAU_SCHEMA_DIR "data/bureau"
#endif

namespace kq::bench::floor {

namespace fs = std::filesystem;

struct File {
  const char* name;
  const char* schema;
};
inline constexpr File kFiles[] = {
    {"TaxMLBd_BDA0610135.xml", "TaxMLBDA0610135_v1.1.xsd"},
    {"TaxMLBd_WJRYCJXX_v1.0.xml", "TaxMLBd_WJRYCJXX_v1.0.xsd"},
    {"TaxMLBd_WJRYNDQSXX_v1.0.xml", "TaxMLBd_WJRYNDQSXX_v1.0.xsd"},
    {"TaxML_I_GS_SB_010_Request.xml", "TaxML_I_GS_SB_010_Request_V1.0.xsd"},
};
// The row texts the bureau keeps of file 1.
inline constexpr const char* kRowFields[] = {"xh",    "nsrxm", "zzlxdm", "zzhm", "nsrsbh", "sdxmdm", "zspmDm", "sdqjq",
                                             "sdqjz", "sre",   "ynssde", "sl1",  "sskcs",  "ynse",   "ybtse"};

inline void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

inline void Zip(const fs::path& dir, const fs::path& archive) {
  int error = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  Check(za != nullptr, "cannot create the archive");
  for (const File& f : kFiles) {
    zip_source_t* src = zip_source_file(za, (dir / f.name).c_str(), 0, -1);
    const zip_int64_t index = src ? zip_file_add(za, f.name, src, ZIP_FL_OVERWRITE) : -1;
    Check(index >= 0, "cannot add a member");
    Check(zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 4) == 0, "level");
  }
  Check(zip_close(za) == 0, "cannot write the archive");
}

// The archive's Base64 text written 3 MB at a time, then decoded back in
// pieces as it is read.
inline std::string ThroughBase64(const fs::path& archive, const fs::path& text) {
  {
    std::ifstream in(archive, std::ios::binary);
    std::ofstream out(text, std::ios::binary);
    std::vector<char> buf(3 << 20);
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
      const std::string piece = Base64Encode({buf.data(), static_cast<size_t>(in.gcount())});
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    Check(static_cast<bool>(out), "cannot write the text");
  }
  std::ifstream in(text, std::ios::binary);
  std::vector<char> buf(1 << 20);
  std::string bytes;
  Base64Decoder decoder;
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
    Check(decoder.Add({buf.data(), static_cast<size_t>(in.gcount())}, bytes), "not Base64");
  Check(decoder.Finish(), "not Base64");
  return bytes;
}

inline int ReadMember(void* context, char* buffer, int len) {
  return static_cast<int>(zip_fread(static_cast<zip_file_t*>(context), buffer, static_cast<zip_uint64_t>(len)));
}
inline int NoClose(void*) { return 0; }

// File 1's rows as SAX hands them over: the text of each row field, the
// row stored at its end.
struct Rows {
  sqlite3_stmt* insert = nullptr;
  int field = -1;
  std::vector<std::string> values = std::vector<std::string>(std::size(kRowFields));
  bool failed = false;
};
inline void RowStart(void* user, const xmlChar* name, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                     const xmlChar**) {
  auto* rows = static_cast<Rows*>(user);
  rows->field = -1;
  for (size_t i = 0; i < std::size(kRowFields); ++i)
    if (std::strcmp(reinterpret_cast<const char*>(name), kRowFields[i]) == 0) {
      rows->field = static_cast<int>(i);
      rows->values[i].clear();
    }
}
inline void RowText(void* user, const xmlChar* text, int len) {
  auto* rows = static_cast<Rows*>(user);
  if (rows->field >= 0) rows->values[static_cast<size_t>(rows->field)].append(reinterpret_cast<const char*>(text), len);
}
inline void RowEnd(void* user, const xmlChar* name, const xmlChar*, const xmlChar*) {
  auto* rows = static_cast<Rows*>(user);
  rows->field = -1;
  if (!rows->insert || std::strcmp(reinterpret_cast<const char*>(name), "kjgrsdsbgbMx") != 0) return;
  for (size_t i = 0; i < rows->values.size(); ++i)
    sqlite3_bind_text(rows->insert, static_cast<int>(i + 1), rows->values[i].data(),
                      static_cast<int>(rows->values[i].size()), SQLITE_STATIC);
  if (sqlite3_step(rows->insert) != SQLITE_DONE) rows->failed = true;
  sqlite3_reset(rows->insert);
}

// One member through libxml2's SAX parser with its schema plugged in (the
// fastest validating read it has), on an archive of its own over the
// bytes; file 1's rows to the prepared statement.
inline void ReadAndStore(const std::string& bytes, const File& f, xmlSchemaPtr schema, sqlite3_stmt* insert) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* za = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  Check(za != nullptr, "cannot open the archive");
  zip_file_t* member = zip_fopen(za, f.name, 0);
  Check(member != nullptr, std::string("no member ") + f.name);
  xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
  Rows rows;
  rows.insert = insert;
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = &RowStart;
  sax.endElementNs = &RowEnd;
  sax.characters = &RowText;
  xmlSAXHandlerPtr plugged = &sax;
  void* user = &rows;
  xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(validator, &plugged, &user);
  Check(plug != nullptr, "no plug");
  xmlParserCtxtPtr parser =
      xmlCreateIOParserCtxt(plugged, user, &ReadMember, &NoClose, member, XML_CHAR_ENCODING_NONE);
  Check(parser != nullptr, "no parser");
  xmlCtxtUseOptions(parser, XML_PARSE_NONET);
  const int rc = xmlParseDocument(parser);
  const bool valid = rc == 0 && parser->wellFormed && xmlSchemaIsValid(validator) == 1 && !rows.failed;
  xmlFreeParserCtxt(parser);
  xmlSchemaSAXUnplug(plug);
  xmlSchemaFreeValidCtxt(validator);
  zip_fclose(member);
  zip_close(za);
  Check(valid, std::string(f.name) + " is not valid");
}

inline void Exec(sqlite3* db, const char* sql) {
  Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql);
}

// The four files' schemas, compiled before the time starts (as the bureau
// compiles them once when it starts).
class Schemas {
 public:
  Schemas() {
    xmlInitParser();
    for (const File& f : kFiles) {
      const std::string path = std::string(KQ_BUREAU_SCHEMA_DIR) + "/" + f.schema;
      xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.c_str());
      schemas_.push_back(parser ? xmlSchemaParse(parser) : nullptr);
      if (parser) xmlSchemaFreeParserCtxt(parser);
      Check(schemas_.back() != nullptr, "no schema " + path);
    }
  }
  ~Schemas() {
    for (xmlSchemaPtr s : schemas_) xmlSchemaFree(s);
  }
  Schemas(const Schemas&) = delete;
  Schemas& operator=(const Schemas&) = delete;
  xmlSchemaPtr operator[](size_t i) const { return schemas_[i]; }

 private:
  std::vector<xmlSchemaPtr> schemas_;
};

// The four members read at once; what one raised is raised here.
inline void ReadAll(const std::string& bytes, const Schemas& schemas, const fs::path& dbPath) {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK,
        "db");
  Exec(db,
       "CREATE TABLE rows (xh, nsrxm, zzlxdm, zzhm, nsrsbh, sdxmdm, zspmDm, sdqjq, sdqjz, sre, ynssde, sl1, "
       "sskcs, ynse, ybtse)");
  Exec(db, "BEGIN");
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO rows VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr) ==
            SQLITE_OK,
        "prepare");
  std::vector<std::string> faults(std::size(kFiles));
  {
    std::vector<std::jthread> readers;
    for (size_t i = 0; i < std::size(kFiles); ++i)
      readers.emplace_back([&, i] {
        try {
          ReadAndStore(bytes, kFiles[i], schemas[i], i == 0 ? insert : nullptr);
        } catch (const std::exception& e) {
          faults[i] = e.what();
        }
      });
  }
  sqlite3_finalize(insert);
  Exec(db, "COMMIT");
  sqlite3_close(db);
  for (const std::string& fault : faults) Check(fault.empty(), fault);
}

// The processor time of all the process's threads so far.
inline double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

struct Times {
  double zip = 0, base64 = 0, read = 0;
  double cpu = 0;  // processor time of all threads
  double total() const { return zip + base64 + read; }
};

// The floor over the four files in `files`, working in `work` (emptied).
inline Times Run(const fs::path& files, const fs::path& work) {
  fs::remove_all(work);
  fs::create_directories(work);
  Times t;
  const Schemas schemas;
  std::string bytes;
  const double cpu = CpuSeconds();
  t.zip = Seconds([&] { Zip(files, work / "floor.zip"); });
  t.base64 = Seconds([&] { bytes = ThroughBase64(work / "floor.zip", work / "floor.b64"); });
  t.read = Seconds([&] { ReadAll(bytes, schemas, work / "floor.db"); });
  t.cpu = CpuSeconds() - cpu;
  fs::remove_all(work);
  return t;
}

}  // namespace kq::bench::floor
