/*
 * Registers the ISMP port type again, under the production unit's own name.
 */
#include "soap/ApisulLogProd.h"

#include "soap/ApisulLog.h"

namespace soap::ApisulLogProd {

void Register() { ApisulLog::RegisterISMP("ApisulLogProd"); }

}  // namespace soap::ApisulLogProd
