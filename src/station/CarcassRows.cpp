#include "station/CarcassRows.h"

namespace station {

CarcassRow CarcassRowWithHalf(std::optional<CarcassRow> existing, const NewCarcass& fresh, const QueuedHalf& half, double weight,
                              double factor, int64_t halvesWeighedInLot) {
  CarcassRow row;
  if (existing) {
    row = std::move(*existing);
  } else {
    row.id = fresh.id;
    row.lote = fresh.lote;
    row.impresso = 0;
    row.especie = half.especie;
    row.idade = half.idade;
    row.tipificacaoCarcaca = half.tipificacaoCarcaca;
    row.nomeTerminal = fresh.terminal;
    row.tara = fresh.tara;
    row.carcaca1 = row.carcaca2 = row.peso1 = row.peso2 = row.sequencia1 = row.sequencia2 = 0;
    row.localPesagemDif = "B";
  }
  // Half A fills the first of each pair of columns, half B the second; the "sequencia" pair holds
  // the deduction factor the weight was taken with, the "carcaca" pair the half's place in its lot.
  const bool halfA = half.banda == "A";
  (halfA ? row.peso1 : row.peso2) = weight;
  (halfA ? row.sequencia1 : row.sequencia2) = factor;
  (halfA ? row.enderecoAlmoxarifado : row.enderecoAlmoxarifadoB) = half.enderecoAlmoxarifado;
  (halfA ? row.qualidade : row.qualidadeB) = half.qualidade;
  (halfA ? row.tipificacaoGado : row.tipificacaoGadoB) = half.tipificacaoGado;
  (halfA ? row.carcaca1 : row.carcaca2) = halvesWeighedInLot + 1;
  row.total += weight;
  return row;
}

}  // namespace station
