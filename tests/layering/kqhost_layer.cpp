// Compiled against kqhost's include view (part of the build): the command
// line is a host application, with the host, the bureau simulator and its
// own folder; it reaches the module only by loading it.
#if !__has_include("app/module_session.h")
#error "app/module_session.h is missing from this layer's view"
#endif
#if !__has_include("host/host.h")
#error "host/host.h is missing from this layer's view"
#endif
#if !__has_include("bureau/bureau.h")
#error "bureau/bureau.h is missing from this layer's view"
#endif
#if !__has_include("kq/managers.h")
#error "kq/managers.h is missing from this layer's view"
#endif
#if __has_include("src/frame/services.h")
#error "src/frame/services.h is outside this layer"
#endif
#if __has_include("src/taxmgr/tax_manager.h")
#error "src/taxmgr/tax_manager.h is outside this layer"
#endif
#if __has_include("src/module/module_entry.h")
#error "src/module/module_entry.h is outside this layer"
#endif
