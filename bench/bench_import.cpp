// kqhost import at N = 1,000 and 10,000 taxpayers (50,000 with --large):
// each kind of file (N taxpayers, 12 N wage returns, N bonus returns, with
// the columns of the sample year) beside two floors, measured in the same
// run on copies of the same database:
//  - the insert floor: the rows the import stored, through one prepared
//    INSERT in one transaction (nothing read, nothing checked);
//  - the read floor: what any import of the file must do at least, done
//    as tightly as it can be: the file read in large pieces, checked to be
//    UTF-8, split into fields (quotes taken), every field converted to a
//    number where it is one, a return's taxpayer looked up in the register
//    once per taxpayer, and each row inserted as it is read through one
//    prepared INSERT (its values bound from the stored rows).
// The import and its floors alternate; prints the times (the best of the
// runs), the median of the ratios of the import to each floor run after it
// with their spread, and how far the import raised the process's peak
// memory.
//
//   make bench && build-bench/bench_import [--large] [--sizes N,...] [--runs K] [--kind taxpayers|wages|bonus]
#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "bench/tax_year_data.h"
#include "host/csv_import.h"

namespace kq::bench {
namespace {

namespace fs = std::filesystem;

fs::path Root() {
  static const fs::path root = fs::temp_directory_path() / ("kq-bench-import-" + std::to_string(getpid()));
  return root;
}

// The sample year's columns, amounts with two decimals as a spreadsheet saves them.
void WriteFiles(int n, const fs::path& dir) {
  fs::create_directories(dir);
  std::ofstream t(dir / "taxpayers.csv");
  t << "NSRID,XM,ZZLX,ZZHM,GJ,LHSJ,SFWJRY,JNRZDWMC,JNRZDWBM,JNRZDWDZ,JNRZDWYZBM,JWPQDWMC,JWPQDWDZ,JWZFFMC,JWZFFDZ,"
       "JWZFFYZBM\n";
  for (int i = 0; i < n; ++i)
    t << Format("B%06d,%s %06d,2,P%08d,840,2010-%02d-15,1,北京示例国际咨询有限公司,911101087000000001,"
                "北京市海淀区中关村大街1号,100080,Sample Consulting Group Inc.,\"1 Market Street, San Francisco\","
                "Sample Consulting Group Inc.,\"1 Market Street, San Francisco\",94105\n",
                i, i % 3 == 0 ? "王小明" : "Employee", i, i, i % 12 + 1);
  std::ofstream w(dir / "wages.csv");
  w << "NSRID,SDYF,SKFDFS,FYKCBZ,YXLZJZBL,JNSDJNZF,ZFBT,HSBT,XYF,JNJZTS,MSSD,YNSSDE,SL,SSKCS,ZYKCJZE,SRE,SRE_JN,"
       "SRE_JW,JNGZTS,JWGZTS,YNSE,SJYNSE,ZNJYF,GZFDSE,JWSDJWZF,BQF,JWGXTS,JWPXTS,GZFDBL,JNSDJWZF,TQF,SJJZE,YYPXF,CCBT,"
       "QTFY\n";
  for (int i = 0; i < n; ++i) {
    const int income = 20000 + (i % 50) * 1000;
    for (int m = 1; m <= 12; ++m)
      w << Format("B%06d,2013%02d,%d,4800,2,%d,4000,1200,300,31,5500.00,%d.00,25.00,1005.00,0.00,%d.00,%d.00,0.00,"
                  "31.00,0.00,%d.25,%d.25,0,0,0,0,0,0,0,0,0,0,0,0,0\n",
                  i, m, i % 2, income, income - 10300, income, income, income / 5, income / 5);
  }
  std::ofstream b(dir / "bonus.csv");
  b << "NSRID,SDYF,SKFDFS,SRE,JNSDJNZF,MSSD,YNSSDE,SL,SSKCS,ZYKCJZE,YNSE,SJYNSE\n";
  for (int i = 0; i < n; ++i)
    b << Format("B%06d,201312,%d,60000,60000,0.00,60000.00,20.00,555.00,0.00,11445.00,11445.00\n", i, i % 2);
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The process's peak resident memory in KB, and resetting it to the present.
long PeakKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}
// Memory freed before is given back first, so the import's own shows.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

sqlite3* Handle() { return BenchHost()->services().db->Handle(); }

// The rows of a table as SQLite holds them: one 8-byte cell per value
// (an integer, a double's bits, or a text's place in `texts`).
struct Rows {
  std::vector<std::string> names;
  std::vector<int> types;  // per column
  std::vector<uint64_t> cells;
  std::string texts;
  size_t count = 0;
};

Rows ReadRows(const char* table) {
  Rows rows;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(Handle(), Format("SELECT * FROM %s ORDER BY rowid", table).c_str(), -1, &stmt, nullptr))
    throw std::runtime_error(sqlite3_errmsg(Handle()));
  const int columns = sqlite3_column_count(stmt);
  for (int c = 0; c < columns; ++c) rows.names.emplace_back(sqlite3_column_name(stmt, c));
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    if (rows.types.empty())
      for (int c = 0; c < columns; ++c) rows.types.push_back(sqlite3_column_type(stmt, c));
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(stmt, c) != rows.types[c]) throw std::runtime_error("a column of mixed types");
      uint64_t cell = 0;
      if (rows.types[c] == SQLITE_INTEGER) {
        cell = static_cast<uint64_t>(sqlite3_column_int64(stmt, c));
      } else if (rows.types[c] == SQLITE_FLOAT) {
        const double d = sqlite3_column_double(stmt, c);
        std::memcpy(&cell, &d, sizeof d);
      } else {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        const int len = sqlite3_column_bytes(stmt, c);
        cell = (static_cast<uint64_t>(rows.texts.size()) << 32) | static_cast<uint32_t>(len);
        rows.texts.append(text, static_cast<size_t>(len));
      }
      rows.cells.push_back(cell);
    }
    ++rows.count;
  }
  sqlite3_finalize(stmt);
  return rows;
}

// The rows' values bound to one prepared INSERT, row by row (the insert
// of both floors).
class RowInserter {
 public:
  RowInserter(sqlite3* db, const char* table, const Rows& rows) : db_(db), rows_(rows) {
    std::string columns, values;
    for (size_t c = 0; c < rows.names.size(); ++c) {
      columns += (c ? ", " : "") + rows.names[c];
      values += c ? ", ?" : "?";
    }
    const std::string sql = Format("INSERT INTO %s (%s) VALUES (%s)", table, columns.c_str(), values.c_str());
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~RowInserter() { sqlite3_finalize(stmt_); }

  void Insert(size_t r) {
    const size_t width = rows_.names.size();
    for (size_t c = 0; c < width; ++c) {
      const uint64_t cell = rows_.cells[r * width + c];
      const int index = static_cast<int>(c) + 1;
      if (rows_.types[c] == SQLITE_INTEGER) {
        sqlite3_bind_int64(stmt_, index, static_cast<int64_t>(cell));
      } else if (rows_.types[c] == SQLITE_FLOAT) {
        double d;
        std::memcpy(&d, &cell, sizeof d);
        sqlite3_bind_double(stmt_, index, d);
      } else {
        sqlite3_bind_text(stmt_, index, rows_.texts.data() + (cell >> 32), static_cast<int>(cell & 0xFFFFFFFF),
                          SQLITE_STATIC);
      }
    }
    if (sqlite3_step(stmt_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(stmt_);
  }

 private:
  sqlite3* db_;
  const Rows& rows_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The floor: the rows through one prepared INSERT in one transaction.
double InsertRows(const char* table, const Rows& rows) {
  sqlite3* db = Handle();
  const auto start = std::chrono::steady_clock::now();
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  {
    RowInserter inserter(db, table, rows);
    for (size_t r = 0; r < rows.count; ++r) inserter.Insert(r);
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  return Ms(start);
}

// Whether s is UTF-8 throughout: eight bytes at a time while they are
// ASCII, each sequence's length and continuation bytes otherwise.
bool IsUtf8(const char* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    uint64_t word;
    if (i + 8 <= n && (std::memcpy(&word, s + i, 8), (word & 0x8080808080808080ull) == 0)) {
      i += 8;
      continue;
    }
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (len == 0 || i + len > n) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

// The read floor (see the top): returns the time; checks that the file
// held as many records as the table holds rows.
double ReadParseInsert(const char* table, const Rows& rows, const fs::path& file, bool lookUp) {
  sqlite3* db = Handle();
  const auto start = std::chrono::steady_clock::now();
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  RowInserter inserter(db, table, rows);
  sqlite3_stmt* agent = nullptr;
  if (lookUp && sqlite3_prepare_v2(db, "SELECT KJYWRID FROM NSRJCXXZB WHERE NSRID = ?1", -1, &agent, nullptr))
    throw std::runtime_error(sqlite3_errmsg(db));
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + file.string());
  std::vector<char> buf(1 << 20);
  size_t have = 0;            // bytes in buf
  size_t records = 0;         // read so far, the header included
  std::string lastTaxpayer;   // the taxpayer looked up last
  double sum = 0;             // of the numbers, so that none is left unread
  std::vector<std::string_view> fields;
  bool end = false;
  while (!end) {
    const ssize_t got = read(fd, buf.data() + have, buf.size() - have);
    if (got < 0) throw std::runtime_error("cannot read " + file.string());
    end = got == 0;
    have += static_cast<size_t>(got);
    // The whole records of the piece; the rest waits for the next one.
    size_t done = 0;
    for (;;) {
      size_t i = done;
      fields.clear();
      bool quoted = false, complete = false;
      size_t fieldStart = i;
      for (; i < have; ++i) {
        const char c = buf[i];
        if (quoted) {
          if (c == '"') quoted = false;
        } else if (c == '"') {
          quoted = true;
        } else if (c == ',' || c == '\n') {
          fields.emplace_back(buf.data() + fieldStart, i - fieldStart);
          fieldStart = i + 1;
          if (c == '\n') {
            complete = true;
            break;
          }
        }
      }
      if (!complete) break;
      if (!IsUtf8(buf.data() + done, i - done)) throw std::runtime_error("not UTF-8");
      done = i + 1;
      if (records++ == 0) continue;  // the header
      for (std::string_view f : fields) {
        double v;
        if (std::from_chars(f.data(), f.data() + f.size(), v).ec == std::errc()) sum += v;
      }
      if (agent && fields[0] != lastTaxpayer) {
        lastTaxpayer.assign(fields[0]);
        sqlite3_bind_text(agent, 1, lastTaxpayer.data(), static_cast<int>(lastTaxpayer.size()), SQLITE_STATIC);
        if (sqlite3_step(agent) != SQLITE_ROW || sqlite3_column_int64(agent, 0) != 1)
          throw std::runtime_error("a taxpayer not in the register");
        sqlite3_reset(agent);
      }
      if (records - 1 > rows.count) throw std::runtime_error("more records than rows");
      inserter.Insert(records - 2);
    }
    if (end && done < have) throw std::runtime_error("the file does not end with a line break");
    std::memmove(buf.data(), buf.data() + done, have - done);
    have -= done;
    if (have == buf.size()) throw std::runtime_error("a record too long");
  }
  close(fd);
  sqlite3_finalize(agent);
  if (records - 1 != rows.count || !(sum > 0)) throw std::runtime_error("the records are not the rows");
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  return Ms(start);
}

// A copy of a template database with the host started on it.
void StartOn(const fs::path& from) {
  static int run = 0;
  const fs::path dir = Root() / Format("run%d", ++run);
  fs::create_directories(dir);
  fs::copy_file(from, dir / "kq.db");
  StartBenchHost((dir / "kq.db").string(), (dir / "work").string());
}
void Stop() {
  const std::string db = BenchHost()->services().db->path();
  StopBenchHost();
  fs::remove_all(fs::path(db).parent_path());
}

struct Step {
  host::ImportKind kind;
  const char* name;
  const char* file;
  const char* table;
};
const Step kSteps[] = {{host::ImportKind::Taxpayers, "taxpayers", "taxpayers.csv", "NSRJCXXZB"},
                       {host::ImportKind::Wages, "wages", "wages.csv", "GZXJSBB"},
                       {host::ImportKind::Bonus, "bonus", "bonus.csv", "QNYCXJJSBB"}};

// The import measured (apart, so that a profiler can be told to count it alone).
[[gnu::noinline]] host::ImportResult RunImport(host::ImportKind kind, const fs::path& file) {
  return host::ImportCsvFile(kind, file.string());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t k = v.size();
  return k % 2 ? v[k / 2] : (v[k / 2 - 1] + v[k / 2]) / 2;
}

void Measure(int n, int runs, const std::string& only) {
  const fs::path dir = Root() / Format("n%d", n);
  WriteFiles(n, dir);
  // The templates: the schema alone, and the schema with the register.
  const fs::path empty = dir / "empty.db", registered = dir / "registered.db";
  StartBenchHost(empty.string(), (dir / "work").string());
  std::string error;
  if (!host::ApplySchema(*BenchHost(), &error)) throw std::runtime_error(error);
  StopBenchHost();
  fs::copy_file(empty, registered);
  StartBenchHost(registered.string(), (dir / "work").string());
  if (!host::ImportCsvFile(host::ImportKind::Taxpayers, (dir / "taxpayers.csv").string()).ok())
    throw std::runtime_error("the register did not import");
  StopBenchHost();

  for (const Step& step : kSteps) {
    if (!only.empty() && only != step.name) continue;
    const bool returns = step.kind != host::ImportKind::Taxpayers;
    const fs::path& before = returns ? registered : empty;
    const fs::path file = dir / step.file;
    double importMs = 1e300, insertMs = 1e300, readMs = 1e300;
    std::vector<double> toInsert, toRead;  // the ratios, one per run
    long peakKb = 0;
    int stored = 0;
    for (int run = 0; run < runs; ++run) {
      StartOn(before);
      ResetPeak();
      const long resident = ResidentKb();
      const auto start = std::chrono::steady_clock::now();
      const host::ImportResult r = RunImport(step.kind, file);
      const double ms = Ms(start);
      importMs = std::min(importMs, ms);
      peakKb = std::max(peakKb, PeakKb() - resident);
      if (!r.ok()) throw std::runtime_error(r.Report(step.file));
      stored = r.stored;
      Rows rows = ReadRows(step.table);
      Stop();
      StartOn(before);
      const double insert = InsertRows(step.table, rows);
      Stop();
      StartOn(before);
      const double read = ReadParseInsert(step.table, rows, file, returns);
      Stop();
      insertMs = std::min(insertMs, insert);
      readMs = std::min(readMs, read);
      toInsert.push_back(ms / insert);
      toRead.push_back(ms / read);
    }
    std::printf("%7d  import %-9s %8d rows  %9.1f ms  peak +%6.1f MB\n", n, step.name, stored, importMs,
                peakKb / 1024.0);
    std::printf("%7d    insert floor %9.1f ms  ratio %5.2f (%.2f-%.2f)\n", n, insertMs, Median(toInsert),
                *std::min_element(toInsert.begin(), toInsert.end()), *std::max_element(toInsert.begin(), toInsert.end()));
    std::printf("%7d    read floor   %9.1f ms  ratio %5.2f (%.2f-%.2f)\n", n, readMs, Median(toRead),
                *std::min_element(toRead.begin(), toRead.end()), *std::max_element(toRead.begin(), toRead.end()));
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace kq::bench

int main(int argc, char** argv) {
  std::vector<int> sizes = {1000, 10000};
  int runs = 5;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--large") == 0) {
      sizes.push_back(50000);
    } else if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
      sizes.clear();
      for (const char* p = argv[++i]; *p;) {
        char* next = nullptr;
        const long size = std::strtol(p, &next, 10);
        if (next == p || size <= 0) break;
        sizes.push_back(static_cast<int>(size));
        p = *next == ',' ? next + 1 : next;
      }
      if (sizes.empty()) {
        std::fprintf(stderr, "--sizes takes sizes like 1000,10000\n");
        return 2;
      }
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--large] [--sizes N,...] [--runs K] [--kind taxpayers|wages|bonus]\n", argv[0]);
      return 2;
    }
  }
  int status = 0;
  try {
    for (int n : sizes) kq::bench::Measure(n, runs, only);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_import: %s\n", e.what());
    status = 1;
  }
  if (!std::getenv("KQ_BENCH_KEEP")) std::filesystem::remove_all(kq::bench::Root());
  return status;
}
