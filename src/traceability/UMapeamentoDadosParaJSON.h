#pragma once
// The mapping lists of the traceability operations, built when the module is loaded and
// read-only afterwards. A dataset column " " matches no field: its member is always the default.
#include "traceability/UDeDadosParaJSON.h"

extern const TListaDadosParaJSON MapaAtualizaPeso;
extern const TListaDadosParaJSON MapaAtualizaPesoResgate;
extern const TListaDadosParaJSON MapaCancelaPeso;
extern const TListaDadosParaJSON MapaCodigoBarras;
extern const TListaDadosParaJSON MapaCorrelacionamentoAbate;
extern const TListaDadosParaJSON MapaClassificacaoAbate;
extern const TListaDadosParaJSON MapaNotaFiscalEscala;
extern const TListaDadosParaJSON MapaEscalaAbate;
