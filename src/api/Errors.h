#pragma once
// The public API's calls into the system's own code: whatever that throws reaches the caller as a
// pesagemabate::Error with the same text, of the kind that says what failed (a SOAP fault, the
// transport, the database, the caller's own mistake).
#include <pesagemabate/Error.h>

#include <exception>
#include <utility>

#include "platform/db/Error.h"
#include "soap/SoapError.h"

namespace api {

template <class F>
auto Translated(F&& call) -> decltype(call()) {
  try {
    return std::forward<F>(call)();
  } catch (const pesagemabate::Error&) {
    throw;
  } catch (const soap::SoapFault& e) {
    throw pesagemabate::SoapFault(e.FaultCode(), e.FaultString(), e.FaultDetail());
  } catch (const soap::SoapHttpError& e) {
    throw pesagemabate::TransportError(e.what(), e.StatusCode());
  } catch (const soap::SoapUsageError& e) {
    throw pesagemabate::UsageError(e.what());
  } catch (const db::ConnectionLost& e) {
    throw pesagemabate::ConnectionLost(e.what(), e.SqlState());
  } catch (const db::Error& e) {
    throw pesagemabate::DatabaseError(e.what(), e.SqlState());
  } catch (const std::exception& e) {
    throw pesagemabate::Error(e.what());
  }
}

}  // namespace api
