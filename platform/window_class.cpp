/*
 * Keeps one name-to-address map for the process; each function holds the table's mutex for its
 * whole map access.
 */
#include "platform/window_class.h"

#include <map>
#include <mutex>

namespace kq::platform {
namespace {

struct ClassTable {
  std::mutex mu;
  std::map<std::string, void*> classes;
};

// Built on the first call, so code running during static initialisation already finds a usable
// table.
ClassTable& Table() {
  static ClassTable table;
  return table;
}

}  // namespace

bool RegisterWindowClass(const std::string& name, void* address) {
  if (name.empty()) return false;
  ClassTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mu);
  t.classes[name] = address;
  return true;
}

bool UnregisterWindowClass(const std::string& name) {
  ClassTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mu);
  return t.classes.erase(name) > 0;
}

// A class registered with a null address reads the same as one that was never registered.
void* FindWindowClass(const std::string& name) {
  ClassTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mu);
  auto it = t.classes.find(name);
  return it == t.classes.end() ? nullptr : it->second;
}

}  // namespace kq::platform
