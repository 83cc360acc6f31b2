// Compiled against the bureau simulator's include view (part of the build):
// the bureau is on the host's side of the rule, with the public headers, the
// shared base, the platform, the host and itself, never the module's sources
// nor kqhost's.
#if !__has_include("bureau/bureau.h")
#error "bureau/bureau.h is missing from this layer's view"
#endif
#if !__has_include("host/net_wire.h")
#error "host/net_wire.h is missing from this layer's view"
#endif
#if !__has_include("kq/base/business_object.h")
#error "kq/base/business_object.h is missing from this layer's view"
#endif
#if __has_include("src/frame/services.h")
#error "src/frame/services.h is outside this layer"
#endif
#if __has_include("src/declare/declare_manager.h")
#error "src/declare/declare_manager.h is outside this layer"
#endif
#if __has_include("app/module_session.h")
#error "app/module_session.h is outside this layer"
#endif
