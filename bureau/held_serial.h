// The bureau's answer to "do you hold this serial?" (host/net_wire.h,
// kHeldPath), by which the host settles a send that died before its answer.
// A declaration being received when the query comes is waited for, so the
// answer says what the bureau keeps of it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

#include "bureau/bureau_store.h"

namespace kq::bureau {

class HeldSerials {
 public:
  // Marks the serial as being received while the returned scope lives.
  class Receiving {
   public:
    Receiving(HeldSerials& owner, std::string serial);
    ~Receiving();
    Receiving(const Receiving&) = delete;
    Receiving& operator=(const Receiving&) = delete;

   private:
    HeldSerials& owner_;
    std::multiset<std::string>::iterator entry_;
  };

  explicit HeldSerials(std::chrono::milliseconds longestWait) : longestWait_(longestWait) {}
  Receiving Receive(const std::string& serial) { return Receiving(*this, serial); }

  // The answer's JSON text for the serial, once no declaration under it is
  // being received (or the longest wait has passed).
  std::string Answer(BureauStore& store, const std::string& serial);

 private:
  std::chrono::milliseconds longestWait_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::multiset<std::string> receiving_;
};

}  // namespace kq::bureau
