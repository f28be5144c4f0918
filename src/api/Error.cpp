// The exceptions' type information lives in the services library, once: the dialogs library and
// the caller catch the same types.
#include <pesagemabate/Error.h>

pesagemabate::Error::~Error() = default;
pesagemabate::UsageError::~UsageError() = default;
pesagemabate::SoapFault::~SoapFault() = default;
pesagemabate::TransportError::~TransportError() = default;
pesagemabate::DatabaseError::~DatabaseError() = default;
pesagemabate::ConnectionLost::~ConnectionLost() = default;
