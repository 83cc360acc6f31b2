// What kqhost prints: results as text or JSON, failures, counted nouns and
// the JSON form of a record. Every text passes through SafeText, so bytes
// that are not UTF-8 (stored before the import checked them) never break
// an output.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "kq/business_object.h"

namespace kq::app {

// text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string SafeText(const std::string& text);

// "1 row", "3 rows"; plural defaults to singular + "s".
std::string Counted(long long n, const std::string& singular, const std::string& plural = "");

// The result: the JSON with --json, else the text.
void Print(const GlobalOptions& options, const nlohmann::json& json, const std::string& text);

// A JSON array printed element by element on standard output, in the same
// bytes as Print of the whole array, so that a long list is never held whole.
class JsonArrayPrinter {
 public:
  JsonArrayPrinter() = default;
  JsonArrayPrinter(const JsonArrayPrinter&) = delete;
  JsonArrayPrinter& operator=(const JsonArrayPrinter&) = delete;
  ~JsonArrayPrinter() { Close(); }
  void Add(const nlohmann::json& element);
  // Ends the array ("[]" when nothing was added); the destructor calls it too.
  void Close();

 private:
  bool any_ = false;
  bool closed_ = false;
};

// A failure: "kqhost: <sentence>: <message> (code N)" and, when given, the
// cause on a line of its own, on standard error; with --json also
// {"error": {"code", "message", "cause"}} on standard output. Exit 1.
// code 0: a failure of kqhost or the host itself (no module code).
int Failure(const GlobalOptions& options, const std::string& sentence, int code = 0,
            const std::string& message = "", const std::string& cause = "");

// Every property of a record by name: amounts as numbers with their stored
// decimals, integers as numbers, booleans as booleans, the rest as text.
nlohmann::json ObjectJson(IBusinessObject* object);

}  // namespace kq::app
