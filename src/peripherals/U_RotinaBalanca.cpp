#include "peripherals/U_RotinaBalanca.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <new>

#include "peripherals/Rotinas.h"

namespace {

constexpr int kTamanhoFramePadrao = 25;

// Substring by 1-based position, as the parameter rows count positions; out of range gives "".
std::string Copiar(const std::string& s, long posicao, long quantidade) {
  if (posicao < 1) posicao = 1;
  if (quantidade <= 0 || posicao > static_cast<long>(s.size())) return {};
  return s.substr(static_cast<size_t>(posicao - 1), static_cast<size_t>(quantidade));
}

std::string SemQuebrasDeLinha(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != '\r' && c != '\n') r += c;
  return r;
}

void RemoverPrimeiro(std::string& s, char c) {
  const size_t p = s.find(c);
  if (p != std::string::npos) s.erase(p, 1);
}

bool Digito(char c) { return c >= '0' && c <= '9'; }

size_t Digitos(const std::string& s, size_t i) {
  while (i < s.size() && Digito(s[i])) ++i;
  return i;
}

// A decimal number with surrounding blanks, an optional sign, "." as the decimal point and an
// optional exponent; the text is converted in extended precision, whatever the process locale.
bool ConverterDecimal(const std::string& texto, long double& valor) {
  const size_t ini = texto.find_first_not_of(' ');
  if (ini == std::string::npos) return false;
  std::string s = texto.substr(ini, texto.find_last_not_of(' ') - ini + 1);
  if (s[0] == '+') s.erase(0, 1);
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  const size_t inteiros = Digitos(s, i);
  size_t fim = inteiros;
  size_t casas = 0;
  if (fim < s.size() && s[fim] == '.') {
    const size_t f = Digitos(s, fim + 1);
    casas = f - fim - 1;
    fim = f;
  }
  if (inteiros == i && casas == 0) return false;
  if (fim < s.size() && (s[fim] == 'e' || s[fim] == 'E')) {
    size_t e = fim + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    const size_t f = Digitos(s, e);
    if (f == e) return false;
    fim = f;
  }
  if (fim != s.size()) return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), valor);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(valor);
}

// A numeric field of a generic frame: one comma and up to two full stops may decorate the digits
// and blanks; anything else (a sign, a letter) rejects it.
bool LerCampoNumerico(std::string campo, long double& valor) {
  RemoverPrimeiro(campo, ',');
  RemoverPrimeiro(campo, '.');
  std::string conferencia = campo;
  RemoverPrimeiro(conferencia, '.');
  std::erase(conferencia, ' ');
  if (SomenteNumeros(campo) != conferencia) return false;
  return ConverterDecimal(campo, valor);
}

void Incrementar(int& contador) {
  if (contador < INT_MAX) ++contador;
}

}  // namespace

std::string TBalanca::geraStringLeitura(const std::string& str) {
  try {
    FStringSerial += str;
    const long n = TamanhoBuffer == 0 ? kTamanhoFramePadrao : TamanhoBuffer;
    if (static_cast<long>(FStringSerial.size()) < n) return {};
    std::string frame;
    const auto inicio = static_cast<uint16_t>(CaracterInicioString);
    size_t a = 0;
    while (a < FStringSerial.size() && static_cast<unsigned char>(FStringSerial[a]) != inicio) ++a;
    if (n > 0 && a < FStringSerial.size()) {
      if (FStringSerial.size() - a - 1 < static_cast<size_t>(n)) {
        FStringSerial.erase(0, a);  // keep the start character for the pieces still to come
      } else {
        frame = FStringSerial.substr(a + 1, static_cast<size_t>(n));
        FStringSerial.erase(0, a + 1 + static_cast<size_t>(n));
      }
    }
    if (FStringSerial.size() > kLimiteBuffer) FStringSerial.erase(0, FStringSerial.size() - kLimiteBuffer);
    return frame;
  } catch (const std::bad_alloc&) {
    FStringSerial.clear();
    return {};
  }
}

void TBalanca::ManterLeituraAnterior() {
  FPeso = FPesoAnterior;
  FPesoEstavel = FPesoEstavelAnterior;
}

long double TBalanca::LerPeso(const std::string& frame) const {
  long double valor = 0;
  if (!LerCampoNumerico(Copiar(SemQuebrasDeLinha(frame), PosicaoInicioPeso, TamanhoPeso), valor)) return FPesoAnterior;
  // A decimal count far below zero divides by an underflowed zero: a failed reading, not a weight.
  const long double peso = valor / std::pow(10.0L, static_cast<long double>(CasasDecimaisPeso));
  return std::isfinite(peso) ? peso : FPesoAnterior;
}

// The sequence number ends at the first blank from its position on; the weight field follows it.
long double TBalanca::LerSequencia(const std::string& frame) {
  const std::string s = SemQuebrasDeLinha(frame);
  const std::string resto = Copiar(s, PosicaoInicioIndicadorPesagem, LONG_MAX);
  const size_t branco = resto.find(' ');
  TamanhoIndicadorPesagem = static_cast<int16_t>(branco == std::string::npos ? 0 : branco + 1);
  PosicaoInicioPeso = static_cast<int16_t>(PosicaoInicioIndicadorPesagem + TamanhoIndicadorPesagem);
  long double valor = 0;
  if (!LerCampoNumerico(Copiar(s, PosicaoInicioIndicadorPesagem, TamanhoIndicadorPesagem), valor)) return vSeqPesagemAnterior;
  return valor;
}

// Brackets come in pairs, one full stop at most, and a "U" (unstable) only in front.
bool TBalanca::IndicadorPlausivel(const std::string& frame) const {
  std::string s = frame;
  RemoverPrimeiro(s, '[');
  RemoverPrimeiro(s, ']');
  if (s.find_first_of("[]") != std::string::npos) return false;
  RemoverPrimeiro(s, '.');
  if (s.find('.') != std::string::npos) return false;
  const size_t u = s.find('U');
  if (u != std::string::npos && u != 0) return false;
  RemoverPrimeiro(s, 'U');
  return s.find('U') == std::string::npos;
}

// False when the message is empty: there is no first character to tell stability.
bool TBalanca::LerIndicador(const std::string& frame, long double& peso) {
  std::string s = SemQuebrasDeLinha(frame);
  RemoverPrimeiro(s, '[');
  RemoverPrimeiro(s, ']');
  if (s.empty()) return false;
  FPesoEstavel = s[0] == '-' || Digito(s[0]);
  if (s[0] == 'U') s.erase(0, 1);
  long double valor = 0;
  if (!ConverterDecimal(s, valor)) {
    peso = FPesoAnterior;
    return true;
  }
  if (valor == FPesoAnterior)
    Incrementar(QuantidadeVezesPesoVerificado);
  else
    QuantidadeVezesPesoVerificado = 0;
  if (UtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado < QuantidadeVerificacoesPeso) FPesoEstavel = false;
  if (QuantidadeVerificacoesPeso == 0 && UtilizaEstabilizacaoBalanca == 0) FPesoEstavel = false;
  FPesoAnterior = FPeso;
  peso = valor;
  return true;
}

// A stability character must stand at its position; a frame too short for it is not stable.
void TBalanca::DefinirEstabilidade(const std::string& frame) {
  const long pos = PosicaoCaracterEstabilizacao;
  const bool caracterEstavel = pos >= 1 && pos <= static_cast<long>(frame.size()) && CaracterPesoEstavel.size() == 1 &&
                               frame[static_cast<size_t>(pos - 1)] == CaracterPesoEstavel[0];
  if (FormaEnvioPeso == 1)
    FPesoEstavel = true;
  else if (UtilizaEstabilizacaoBalanca == 1 && caracterEstavel)
    FPesoEstavel = true;
  else if (UtilizaEstabilizacaoBalanca == 0 && QuantidadeVezesPesoVerificado >= QuantidadeVerificacoesPeso)
    FPesoEstavel = true;
  else
    FPesoEstavel = false;
  if (QuantidadeVerificacoesPeso == 0 && UtilizaEstabilizacaoBalanca == 0) FPesoEstavel = false;
  if (UtilizaProtocoloPrt1) FPesoEstavel = true;
}

// An indicator weight counts once the same value came in three consecutive messages.
void TBalanca::ConfirmarIndicador() {
  if (FPeso == FPesoAnteriorChecagem)
    Incrementar(QuantidadeChecagemPeso);
  else
    QuantidadeChecagemPeso = 0;
  FPesoAnteriorChecagem = FPeso;
  if (QuantidadeChecagemPeso >= 2) {
    FStringProcessada = true;
    return;
  }
  FPeso = FPesoAnterior;
  FPesoEstavelAnterior = FPesoEstavel;
  FStringProcessada = false;
}

void TBalanca::processarString(const std::string& stringBalanca) {
  FStringProcessada = false;
  std::string frame = stringBalanca;
  if (TamanhoBuffer >= 1) {
    const auto n = static_cast<size_t>(TamanhoBuffer);
    if (frame.size() < n) return ManterLeituraAnterior();
    frame.resize(n);
  }
  if (FormaEnvioPeso == 1) {
    const long double sequencia = LerSequencia(frame);
    if (sequencia != vSeqPesagemAnterior) {
      // A new weighing: the station sees zero until frames of the new sequence carry its weight.
      FPesoAnterior = FPeso;
      FPesoEstavel = true;
      FPeso = 0;
      QuantidadeVezesPesoVerificado = 0;
      FStringProcessada = true;
      vSeqPesagemAnterior = sequencia;
      return;
    }
  }
  if (ProtocoloCapturaPeso == 2) {
    if (!IndicadorPlausivel(frame)) return ManterLeituraAnterior();
    FStringProcessada = true;
    long double peso = 0;
    if (!LerIndicador(frame, peso)) return ManterLeituraAnterior();
    FPeso = peso;
    return ConfirmarIndicador();
  }
  FPeso = LerPeso(frame);
  if (FPeso == FPesoAnterior)
    Incrementar(QuantidadeVezesPesoVerificado);
  else
    QuantidadeVezesPesoVerificado = 0;
  DefinirEstabilidade(frame);
  FPesoAnterior = FPeso;
  FPesoEstavelAnterior = FPesoEstavel;
  FStringProcessada = true;
}
