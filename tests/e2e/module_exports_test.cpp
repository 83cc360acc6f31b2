// The built module shows the host its five entry points and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// The names of the symbols the shared library defines for dynamic linking.
std::set<std::string> DefinedDynamicSymbols(const std::string& library) {
  std::string command = "nm -D --defined-only --format=posix '" + library + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::set<std::string> names;
  if (!pipe) return names;
  char line[1024];
  while (fgets(line, sizeof line, pipe.get())) {
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    if (!name.empty()) names.insert(name);
  }
  return names;
}

TEST(ModuleExports, OnlyTheFiveEntryPoints) {
  const std::set<std::string> expected = {
      "SetAppHandle_50F165E61988", "SetServiceFactory_50F165E61988", "ServicesInit_50F165E61988",
      "GetServiceClass_50F165E61988", "ServicesFinal_50F165E61988"};
  EXPECT_EQ(DefinedDynamicSymbols(KQ_MODULE_PATH), expected);
}

}  // namespace
