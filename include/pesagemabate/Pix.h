#pragma once
// Pix charges with the plant's provider (Itaú, bank 341): an immediate charge or a bare charge
// location, each with its dynamic BR Code. The provider's addresses come from the account
// (PixAccount::tokenUrl, apiUrl), or else per environment from the installation settings, section
// [pix_itau] (url_token_<environment>, url_api_<environment>, ca_file, key_password), as for the
// rest of the system.
// PixCharges is a value: copies may be used on different threads. Diagnostics go to the Qt logging
// categories "pesagem.pix" and "pesagem.http"; the installation's log rules are never applied here.
#include <pesagemabate/Export.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace pesagemabate {

enum class PixEnvironment { Test = 0, Production = 1, PreProduction = 2 };

struct PixAccount {
  std::string pixKey;  // the receiver's Pix key
  std::string receiverName, receiverPostalCode, receiverCity, receiverState;
  PixEnvironment environment = PixEnvironment::Test;
  std::chrono::milliseconds timeout{90000};  // connect and read
  // OAuth2 client credentials, over mutual TLS with the certificate and its private key.
  std::string clientId, clientSecret;
  std::string certificateFile, privateKeyFile;
  // The provider's addresses for this account: the token (OAuth2) and the API's base address. When
  // both are given they are used instead of the installation settings' [pix_itau] addresses, with
  // an extra CA file for the provider's certificate and the private key's password if needed.
  std::string tokenUrl, apiUrl, caFile, privateKeyPassword;
};

struct PixChargeRequest {
  // The amount in centavos (1050: R$ 10,50), exact; when 0, `amount` in reais (the former field,
  // kept for the programs that set it; a double cannot hold every amount exactly).
  std::int64_t amountCents = 0;
  double amount = 0;
  int expirationSeconds = 0;               // 0: the provider's default
  std::string debtorDocument, debtorName;  // CPF or CNPJ; a name requires a document
  bool amountChangeable = false;
  // An earlier charge: while the provider still holds it active, its code is given again.
  std::string txid;
};

// What a charge or location gives the payer. Never empty: a refusal is thrown.
struct PixChargeCode {
  std::string txid, locationId, location;
  std::string brCode;  // the "copy and paste" payload
  bool Empty() const { return location.empty() && brCode.empty(); }
};

enum class PixChargeStatus { Active, Completed, RemovedByReceiver, RemovedByProvider };

struct PixChargeState {
  PixChargeStatus status = PixChargeStatus::Active;
  // Once completed: the payment's amount in centavos, its end-to-end id and time (ISO 8601).
  std::int64_t paidCents = 0;
  std::string endToEndId, paidAt;
};

class PESAGEMABATE_EXPORT PixCharges {
 public:
  explicit PixCharges(PixAccount account);

  // Throws pesagemabate::Error when the provider cannot be reached, refuses the login or the
  // request (its answer is written to the log), or the request is incomplete (a debtor's name
  // without a document).
  PixChargeCode CreateImmediateCharge(const PixChargeRequest& request) const;
  PixChargeCode CreateLocation() const;
  // The state of an immediate charge the provider knows by its txid; throws pesagemabate::Error
  // when it does not know it or cannot be reached.
  PixChargeState QueryCharge(const std::string& txid) const;
  // Removes an immediate charge the payer has not paid; throws pesagemabate::Error when the provider
  // refuses (a paid or unknown charge) or cannot be reached.
  void CancelCharge(const std::string& txid) const;

 private:
  PixAccount account_;
};

}  // namespace pesagemabate
