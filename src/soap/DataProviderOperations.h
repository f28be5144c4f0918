#pragma once
// The seven remote data-provider operations that the Delphi-built RPC services (postal code,
// received invoices) carry besides their own.
#include "soap/RegistrationTables.h"

namespace soap {

inline constexpr OperationRow kDataProviderOperations[] = {
    {"AS_ApplyUpdates", "ProviderName:WideString;Delta:Variant;MaxErrors:Integer;var OwnerData:Variant;out ErrorCount:Integer", "Variant"},
    {"AS_GetRecords",
     "ProviderName:WideString;Count:Integer;Options:Integer;CommandText:WideString;var Params:Variant;var OwnerData:Variant;out "
     "RecsOut:Integer",
     "Variant"},
    {"AS_DataRequest", "ProviderName:WideString;Data:Variant", "Variant"},
    {"AS_GetProviderNames", "", "Variant"},
    {"AS_GetParams", "ProviderName:WideString;var OwnerData:Variant", "Variant"},
    {"AS_RowRequest", "ProviderName:WideString;Row:Variant;RequestType:Integer;var OwnerData:Variant", "Variant"},
    {"AS_Execute", "ProviderName:WideString;CommandText:WideString;var Params:Variant;var OwnerData:Variant", ""},
};

}  // namespace soap
