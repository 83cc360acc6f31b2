// Compiled against the host's include view (part of the build): the host
// sees the public headers, the shared base, the platform and itself, never
// the module's sources.
#if !__has_include("host/host.h")
#error "host/host.h is missing from this layer's view"
#endif
#if !__has_include("kq/base/business_object.h")
#error "kq/base/business_object.h is missing from this layer's view"
#endif
#if !__has_include("kq/host/database.h")
#error "kq/host/database.h is missing from this layer's view"
#endif
#if !__has_include("platform/codepage.h")
#error "platform/codepage.h is missing from this layer's view"
#endif
#if __has_include("src/frame/services.h")
#error "src/frame/services.h is outside this layer"
#endif
#if __has_include("src/records/tax_detail_item.h")
#error "src/records/tax_detail_item.h is outside this layer"
#endif
#if __has_include("src/taxmgr/tax_manager.h")
#error "src/taxmgr/tax_manager.h is outside this layer"
#endif
#if __has_include("src/module/module_entry.h")
#error "src/module/module_entry.h is outside this layer"
#endif
