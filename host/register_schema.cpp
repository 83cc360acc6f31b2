/*
 * Runs the schema file on the running host's database and turns a host not started, a database not
 * open or a std::exception into false with a reason.
 */
#include "host/register_schema.h"

#include "host/csv_reader.h"
#include "host/data_files.h"
#include "host/host_runtime.h"

namespace kq::host {

bool ApplyRegisterSchema(std::string* error) {
  HostParts* parts = Parts();
  if (!parts || !parts->db) {
    if (error) *error = parts ? "the database is not open: " + parts->dbError : "the host is not started";
    return false;
  }
  try {
    return parts->db->Exec(ReadTextFile(DataDir() + "schema_register.sql"), {}, error);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace kq::host
