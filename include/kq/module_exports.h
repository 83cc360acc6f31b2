// The module's five exported entry points, as the host resolves them.
#pragma once

#include <cstdint>
#include <string>

#include "kq/host/service_factory.h"

namespace kq {

// Saves the application object's handle and sets it to handle.
using SetAppHandleFn = void (*)(uint32_t handle);
// Takes one pointer and does nothing with it.
using SetServiceFactoryFn = void (*)(void* factory);
// params: "key=value;" pairs; the module reads SERVICEDLL.
using ServicesInitFn = void (*)(const std::string& params);
// The class registered under name (exact match), or null with errMsg set.
using GetServiceClassFn = const ServiceClass* (*)(const std::string& name, std::string& errMsg);
using ServicesFinalFn = void (*)();

inline constexpr const char* kSetAppHandleName = "SetAppHandle_50F165E61988";
inline constexpr const char* kSetServiceFactoryName = "SetServiceFactory_50F165E61988";
inline constexpr const char* kServicesInitName = "ServicesInit_50F165E61988";
inline constexpr const char* kGetServiceClassName = "GetServiceClass_50F165E61988";
inline constexpr const char* kServicesFinalName = "ServicesFinal_50F165E61988";

}  // namespace kq
