// Compiled against the declaration manager's include view (part of the
// build): a manager sees records (the settlement store among them) and the
// frame, and the other managers only through their interfaces in include/kq/.
#if !__has_include("src/declare/declare_manager.h")
#error "src/declare/declare_manager.h is missing from this layer's view"
#endif
#if !__has_include("src/records/settlement_store.h")
#error "src/records/settlement_store.h is missing from this layer's view"
#endif
#if !__has_include("src/frame/services.h")
#error "src/frame/services.h is missing from this layer's view"
#endif
#if !__has_include("kq/managers.h")
#error "kq/managers.h is missing from this layer's view"
#endif
#if __has_include("src/taxmgr/tax_manager.h")
#error "src/taxmgr/tax_manager.h is outside this layer"
#endif
#if __has_include("src/taxmgr/current_data.h")
#error "src/taxmgr/current_data.h is outside this layer"
#endif
#if __has_include("src/payment/tax_pay_manager.h")
#error "src/payment/tax_pay_manager.h is outside this layer"
#endif
#if __has_include("src/module/module_entry.h")
#error "src/module/module_entry.h is outside this layer"
#endif
#if __has_include("host/host.h")
#error "host/host.h is outside this layer"
#endif
