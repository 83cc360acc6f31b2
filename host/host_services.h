// The host's own service classes. The running host enters each in the registry under
// the text form of its interface identifier; CreateService makes instances.
#pragma once

#include "kq/com.h"

namespace kq::host {

IUnknown* CreateGlobalAccess();           // global_access.cpp
IUnknown* CreateTaxNsrManager();          // taxpayer_register.cpp
IUnknown* CreateCZYManager();             // operator_register.cpp
IUnknown* CreateReportManager();          // report_manager.cpp
IUnknown* CreateCodeDictService();        // code_dict_service.cpp
IUnknown* CreateReportFillModeManager();  // report_fill_mode.cpp
IUnknown* CreateTaxPayG3Manager();        // tax_pay_service.cpp

}  // namespace kq::host
