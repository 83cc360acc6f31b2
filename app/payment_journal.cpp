/*
 * Turns a payment batch into JSON text and back. Writing takes the batch's properties by name as
 * text, with those of its levy items in an array beside them. Reading checks the shape of the
 * whole text before it asks for a batch, fills the batch and its levy items, and adds it to the
 * list last, so an error returns before the add.
 */
#include "app/payment_journal.h"

#include <nlohmann/json.hpp>

namespace kq::app {

namespace {

nlohmann::json PropsOf(IBusinessObject* object) {
  nlohmann::json props = nlohmann::json::object();
  for (int32_t i = 0; i < object->GetPropCount(); ++i) props[object->GetPropName(i)] = object->GetPropText(i);
  return props;
}

void SetProps(IBusinessObject* object, const nlohmann::json& props) {
  // A name the object does not have is skipped. The values must be strings already, since get
  // would throw on another type.
  for (const auto& [name, text] : props.items())
    if (object->HasProp(name)) object->SetPropTextByName(name, text.get<std::string>());
}

}  // namespace

std::string BatchEntryText(ITaxPayG3PCItem* batch) {
  nlohmann::json entry = {{"batch", PropsOf(batch)}, {"items", nlohmann::json::array()}};
  Ref<ITaxPayG3ZSPMItems> levy = batch->ZSPMItems();
  for (int32_t i = 0; i < levy->GetCount(); ++i) entry["items"].push_back(PropsOf(levy->Item(i).get()));
  return entry.dump();
}

Status AddBatchFromEntry(const std::string& text, ITaxPayG3PCItems* items) {
  // With exceptions off, broken text parses to a discarded value, which is no object and is
  // refused below.
  const nlohmann::json entry = nlohmann::json::parse(text, nullptr, false);
  const auto isTexts = [](const nlohmann::json& j) {
    if (!j.is_object()) return false;
    for (const auto& [name, value] : j.items())
      if (!value.is_string()) return false;
    return true;
  };
  // The object test comes first because value() throws on anything else. A missing "batch" becomes
  // null and is refused; an empty "items" array passes.
  if (!entry.is_object() || !isTexts(entry.value("batch", nlohmann::json())) || !entry.contains("items") ||
      !entry["items"].is_array())
    return Status::Error(1, "the entry is no payment batch");
  for (const nlohmann::json& item : entry["items"])
    if (!isTexts(item)) return Status::Error(1, "the entry is no payment batch");
  Ref<ITaxPayG3PCItem> batch = items->NewItem();
  if (!batch) return Status::Error(1, "the payment service made no batch");
  SetProps(batch.get(), entry["batch"]);
  Ref<ITaxPayG3ZSPMItems> levy = batch->ZSPMItems();
  for (const nlohmann::json& item : entry["items"]) {
    Ref<ITaxPayG3ZSPMItem> added = levy->AddNew();
    if (!added) return Status::Error(1, "the payment service made no levy item");
    SetProps(added.get(), item);
  }
  items->Add(batch.get());
  return Status::Ok();
}

}  // namespace kq::app
