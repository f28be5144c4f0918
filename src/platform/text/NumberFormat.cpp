#include "station/NumberFormat.h"

#include <charconv>
#include <cmath>

namespace station {

std::string FormatNumber(double valor, const std::string& mascara) {
  const auto ponto = mascara.find('.');
  const std::string inteira = mascara.substr(0, ponto);
  const int decimais = ponto == std::string::npos ? 0 : static_cast<int>(mascara.size() - ponto - 1);
  int minimoDigitos = 0;
  for (char c : inteira) minimoDigitos += c == '0';
  const bool agrupa = inteira.find(',') != std::string::npos;

  const double escala = std::pow(10.0, decimais);
  // Rounds the value as printed with 15 significant digits, so 0.05 is not taken as 0.04999...
  // to_chars and from_chars: the decimal point whatever the process locale.
  char exato[400];
  const auto printed = std::to_chars(exato, exato + sizeof exato, std::fabs(valor) * escala, std::chars_format::general, 15);
  double lido = 0;
  std::from_chars(exato, printed.ptr, lido);
  const double arredondado = std::floor(lido + 0.5);
  char buf[400];
  std::string digitos(buf, std::to_chars(buf, buf + sizeof buf, arredondado, std::chars_format::fixed, 0).ptr);
  if (static_cast<int>(digitos.size()) < decimais + 1) digitos.insert(0, static_cast<size_t>(decimais + 1) - digitos.size(), '0');
  std::string parteInteira = digitos.substr(0, digitos.size() - static_cast<size_t>(decimais));
  const std::string parteDecimal = digitos.substr(digitos.size() - static_cast<size_t>(decimais));
  while (parteInteira.size() > 1 && parteInteira[0] == '0' && static_cast<int>(parteInteira.size()) > minimoDigitos)
    parteInteira.erase(0, 1);
  if (static_cast<int>(parteInteira.size()) < minimoDigitos)
    parteInteira.insert(0, static_cast<size_t>(minimoDigitos) - parteInteira.size(), '0');
  if (parteInteira == "0" && minimoDigitos == 0) parteInteira.clear();
  if (agrupa)
    for (int i = static_cast<int>(parteInteira.size()) - 3; i > 0; i -= 3) parteInteira.insert(static_cast<size_t>(i), ",");
  std::string out = parteInteira;
  if (decimais > 0) out += "." + parteDecimal;
  if (valor < 0 && arredondado != 0) out.insert(0, "-");
  return out;
}

}  // namespace station
