// What kqhost prints: results as text or JSON, failures, counted nouns and
// the JSON form of a record. Every text passes through SafeText, so bytes
// that are not UTF-8 (stored before the import checked them) never break
// an output.
#pragma once

#include <functional>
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

// The elements of a long JSON array, made one at a time for whoever takes
// them: the printer, or a caller that wants the whole array.
using JsonElements = std::function<void(const std::function<void(const nlohmann::json&)>& take)>;

// Print with one long array made element by element and printed as it is
// made, so that it is never held whole: the member listKey of json (an
// object; the member takes its place in the key order), or the whole result
// when listKey is empty. The bytes are those of Print of the whole JSON.
void Print(const GlobalOptions& options, const nlohmann::json& json, const std::string& listKey,
           const JsonElements& list, const std::string& text);

// json with the array that list makes as its member listKey (or the array
// itself when listKey is empty).
nlohmann::json WithList(nlohmann::json json, const std::string& listKey, const JsonElements& list);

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
