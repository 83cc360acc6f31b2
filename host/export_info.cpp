/*
 * Describes an export request whose kind and file name are published as properties beside the
 * inherited ones.
 */
#include "host/export_info.h"

namespace kq::host {

const PropList& ExportInfo::ClassProps() {
  using C = ExportInfo;
  // Built once, at the first call, then shared by the instances.
  static const PropList list = BuildProps<C>(&TBusinessObject::ClassProps(), [](auto& b) {
    b.Text("Kind", &C::Kind).Text("FileName", &C::FileName);
  });
  return list;
}

ExportInfo::ExportInfo(std::string kind, Ref<IUnknown> data, std::string fileName)
    : BusinessObjectImpl(ClassProps()), Kind(std::move(kind)), FileName(std::move(fileName)), data_(std::move(data)) {}

}  // namespace kq::host
