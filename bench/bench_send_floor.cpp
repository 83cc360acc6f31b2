// The send's strong floor: what a declaration's send cannot do without, done
// directly. The four business files the module wrote are written again
// (the same bytes, 1 MB at a time), zipped with libzip at the module's
// level, unzipped member by member into libxml2's streaming reader with the
// bureau's schema attached (what `xmllint --stream --schema` does), and the
// withholding report's rows stored with one prepared INSERT in one
// transaction. Nothing is held whole.
//
//   KQ_BENCH_KEEP=1 build-bench/bench_declare_file --sizes 10000   (keeps the files)
//   build-bench/bench_send_floor /tmp/kq-bench-declare-PID/10000/work [--reps 3]
#include <libxml/xmlreader.h>
#include <sqlite3.h>
#include <zip.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/measure.h"

#ifndef KQ_BUREAU_SCHEMA_DIR
#define KQ_BUREAU_SCHEMA_DIR "data/bureau"
#endif

namespace kq::bench {
namespace {

namespace fs = std::filesystem;

struct File {
  const char* name;
  const char* schema;
};
constexpr File kFiles[] = {
    {"TaxMLBd_BDA0610135.xml", "TaxMLBDA0610135_v1.1.xsd"},
    {"TaxMLBd_WJRYCJXX_v1.0.xml", "TaxMLBd_WJRYCJXX_v1.0.xsd"},
    {"TaxMLBd_WJRYNDQSXX_v1.0.xml", "TaxMLBd_WJRYNDQSXX_v1.0.xsd"},
    {"TaxML_I_GS_SB_010_Request.xml", "TaxML_I_GS_SB_010_Request_V1.0.xsd"},
};
// The row texts the bureau keeps of file 1.
constexpr const char* kRowFields[] = {"xh",   "nsrxm", "zzlxdm", "zzhm", "nsrsbh", "sdxmdm", "zspmDm", "sdqjq",
                                      "sdqjz", "sre",  "ynssde", "sl1",  "sskcs",  "ynse",   "ybtse"};

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

void Rewrite(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  std::vector<char> buf(1 << 20);
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
    out.write(buf.data(), in.gcount());
  Check(static_cast<bool>(out), "cannot write " + to.string());
}

void Zip(const fs::path& dir, const fs::path& archive) {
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

int ReadMember(void* context, char* buffer, int len) {
  return static_cast<int>(zip_fread(static_cast<zip_file_t*>(context), buffer, static_cast<zip_uint64_t>(len)));
}
int NoClose(void*) { return 0; }

// One member through the reader with its schema; file 1's rows to the
// prepared statement.
void ReadAndStore(zip_t* za, const File& f, sqlite3_stmt* insert) {
  zip_file_t* member = zip_fopen(za, f.name, 0);
  Check(member != nullptr, std::string("no member ") + f.name);
  xmlTextReaderPtr reader = xmlReaderForIO(&ReadMember, &NoClose, member, "", nullptr, XML_PARSE_NONET);
  Check(reader != nullptr, "no reader");
  const std::string schema = std::string(KQ_BUREAU_SCHEMA_DIR) + "/" + f.schema;
  Check(xmlTextReaderSchemaValidate(reader, schema.c_str()) == 0, "no schema " + schema);
  const bool rows = insert && std::strcmp(f.name, kFiles[0].name) == 0;
  std::vector<std::string> values(std::size(kRowFields));
  int field = -1;
  int rc;
  while ((rc = xmlTextReaderRead(reader)) == 1) {
    if (!rows) continue;
    const int type = xmlTextReaderNodeType(reader);
    if (type == XML_READER_TYPE_ELEMENT) {
      const char* name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
      field = -1;
      for (size_t i = 0; i < std::size(kRowFields); ++i)
        if (std::strcmp(name, kRowFields[i]) == 0) field = static_cast<int>(i);
    } else if (type == XML_READER_TYPE_TEXT && field >= 0) {
      values[static_cast<size_t>(field)] = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader));
    } else if (type == XML_READER_TYPE_END_ELEMENT) {
      field = -1;
      if (std::strcmp(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader)), "kjgrsdsbgbMx") == 0) {
        for (size_t i = 0; i < values.size(); ++i)
          sqlite3_bind_text(insert, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()),
                            SQLITE_STATIC);
        Check(sqlite3_step(insert) == SQLITE_DONE, "insert");
        sqlite3_reset(insert);
      }
    }
  }
  Check(rc == 0 && xmlTextReaderIsValid(reader) == 1, std::string(f.name) + " is not valid");
  xmlFreeTextReader(reader);
  zip_fclose(member);
}

void Exec(sqlite3* db, const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql); }

double Floor(const fs::path& source, const fs::path& work) {
  fs::remove_all(work);
  fs::create_directories(work);
  return Seconds([&] {
    for (const File& f : kFiles) Rewrite(source / f.name, work / f.name);
    Zip(work, work / "floor.zip");
    sqlite3* db = nullptr;
    Check(sqlite3_open((work / "floor.db").c_str(), &db) == SQLITE_OK, "db");
    Exec(db,
         "CREATE TABLE rows (xh, nsrxm, zzlxdm, zzhm, nsrsbh, sdxmdm, zspmDm, sdqjq, sdqjz, sre, ynssde, sl1, "
         "sskcs, ynse, ybtse)");
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO rows VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr) ==
              SQLITE_OK,
          "prepare");
    int error = 0;
    zip_t* za = zip_open((work / "floor.zip").c_str(), ZIP_RDONLY, &error);
    Check(za != nullptr, "cannot open the archive");
    for (const File& f : kFiles) ReadAndStore(za, f, insert);
    zip_close(za);
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
    sqlite3_close(db);
  });
}

}  // namespace
}  // namespace kq::bench

int main(int argc, char** argv) {
  using namespace kq::bench;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_send_floor FOLDER [--reps N]\n");
    return 2;
  }
  int reps = 3;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--reps") == 0) reps = std::atoi(argv[++i]);
  const fs::path source = argv[1];
  const fs::path work = fs::temp_directory_path() / ("kq-send-floor-" + std::to_string(getpid()));
  try {
    ResetPeak();
    const long before = StatusKB("VmRSS:");
    for (int r = 0; r < reps; ++r) std::printf("floor %d: %.2f s\n", r + 1, Floor(source, work));
    std::printf("peak %.1f MB above the start\n", (StatusKB("VmHWM:") - before) / 1024.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_send_floor: %s\n", e.what());
    fs::remove_all(work);
    return 1;
  }
  fs::remove_all(work);
  return 0;
}
