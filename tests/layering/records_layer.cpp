// Compiled against the records' include view (part of the build): records
// build on the frame and never reach up into a manager or the module's entry.
#if !__has_include("src/records/tax_detail_item.h")
#error "src/records/tax_detail_item.h is missing from this layer's view"
#endif
#if !__has_include("src/frame/services.h")
#error "src/frame/services.h is missing from this layer's view"
#endif
#if __has_include("src/taxmgr/tax_manager.h")
#error "src/taxmgr/tax_manager.h is outside this layer"
#endif
#if __has_include("src/declare/declare_manager.h")
#error "src/declare/declare_manager.h is outside this layer"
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
