/*
 * Keeps the one host of the test program in g_host and gives the tests its log, wage items and
 * exact amounts. StartRecordsHost replaces a host left by an earlier suite and must run before
 * NewWageItem, which needs the host's report manager and dictionary. Amounts are counted in
 * ten-thousandths, so Amount and AmountText convert without floating point.
 */
#include "tests/records/records_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "host/host.h"
#include "kq/base/business_object.h"
#include "src/frame/services.h"

namespace kq::test {

namespace {

std::optional<host::RunningHost> g_host;

std::filesystem::path WorkDir() {
  // The process id keeps test programs running side by side out of each other's folder.
  return std::filesystem::temp_directory_path() / ("kq-records-" + std::to_string(getpid()));
}

// Stops the host and removes the working folder when the program ends.
class RecordsHostCleanup : public testing::Environment {
 public:
  void TearDown() override {
    g_host.reset();
    std::error_code ec;
    std::filesystem::remove_all(WorkDir(), ec);
  }
};
// googletest takes ownership of the environment and deletes it, so it must not be deleted here.
testing::Environment* const g_cleanup = testing::AddGlobalTestEnvironment(new RecordsHostCleanup);

}  // namespace

void StartRecordsHost(const std::string& currentMonth, const std::string& dataDir) {
  std::filesystem::create_directories(WorkDir());
  host::HostConfig config;
  config.dbPath = ":memory:";
  config.workDir = WorkDir().string();
  config.dataDir = dataDir.empty() ? KQ_SOURCE_DATA_DIR : dataDir;
  config.currentMonth = currentMonth;
  g_host.reset();
  g_host.emplace(config);
  RebindHost();
}

// Does not call RebindHost; a test that goes on without a host calls it afterwards, as
// CalcWithoutHost does.
void StopRecordsHost() { g_host.reset(); }

std::string HostLogText() {
  // A log file that does not exist gives an empty text.
  std::ifstream in(WorkDir() / "kq.log", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void ClearHostLog() { std::filesystem::remove(WorkDir() / "kq.log"); }

Currency Amount(const std::string& text) {
  // The sign is taken off first because the whole part of -0.005 is 0 and would lose it: units 0,
  // decimals 005 padded to 0050, raw -50.
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = negative ? text.substr(1) : text;
  const size_t point = digits.find('.');
  int64_t units = std::stoll(digits.substr(0, point));
  int64_t fraction = 0;
  if (point != std::string::npos) {
    std::string decimals = digits.substr(point + 1);
    if (decimals.size() > 4) throw std::invalid_argument("more than four decimals: " + text);
    decimals.resize(4, '0');
    fraction = std::stoll(decimals);
  }
  const int64_t raw = units * 10000 + fraction;
  return Currency::FromRaw(negative ? -raw : raw);
}

Currency AmountProp(IBusinessObject* object, const std::string& name) {
  const int32_t index = object->IndexOfProp(name);
  if (index < 0) throw std::invalid_argument("no property " + name);
  return std::get<Currency>(object->GetObject()->GetPropValue(index));
}

std::string AmountText(Currency value) {
  const int64_t raw = value.raw < 0 ? -value.raw : value.raw;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%lld.%04lld", value.raw < 0 ? "-" : "",
                static_cast<long long>(raw / 10000), static_cast<long long>(raw % 10000));
  return buf;
}

void SetFields(IBusinessObject* object, Fields fields) {
  for (const auto& [name, text] : fields) {
    // An unknown name throws, with the fields before it already written.
    if (!object->HasProp(name)) throw std::invalid_argument(std::string("no property ") + name);
    object->SetPropTextByName(name, text);
  }
}

Ref<ITaxItem> NewWageItem(Fields fields) {
  Ref<ITaxItem> item = ReportManager()->WageReport()->NewItem(SDXMDict()->WageCode());
  SetFields(item.get(), fields);
  return item;
}

}  // namespace kq::test
