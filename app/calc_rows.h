// kqhost calc's work on its input: detail rows given as JSON (parsed by
// ParseCalcInput), computed by the module's CalcTax.
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "kq/host/code_dict.h"
#include "kq/host/report_manager.h"
#include "kq/managers.h"

namespace kq::app {

// An input that cannot be read: which row and field, and why.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Computes the rows of doc (one JSON object, or an array of them) with the
// module's manager and the host's dictionaries and returns them as printed:
// each row with every property and its "result". Raises InputError for a doc
// that is no row, an unknown field or a value that does not convert, and
// std::exception when the host or the module cannot serve.
std::string CalcRows(const nlohmann::json& doc, IJWRYNDSBTaxManager* manager, ICodeDictService* dicts,
                     IReportManager* reports);

}  // namespace kq::app
