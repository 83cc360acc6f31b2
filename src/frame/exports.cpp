// The module's five exported entry points (filled in with the frame).
#include <cstdint>
#include <string>

#define KQ_EXPORT extern "C" __attribute__((visibility("default")))

KQ_EXPORT void SetAppHandle_50F165E61988(uint32_t) {}
KQ_EXPORT void SetServiceFactory_50F165E61988(void*) {}
KQ_EXPORT void ServicesInit_50F165E61988(const std::string*) {}
KQ_EXPORT void* GetServiceClass_50F165E61988(const std::string*, std::string*) { return nullptr; }
KQ_EXPORT void ServicesFinal_50F165E61988() {}
