#pragma once
// What the weighing station shows, as its logic sees it. The Qt window implements it; tests use a
// recording view. Nothing here processes events: Repinta() paints at once.
#include <string>

#include "platform/db/DataSet.h"

namespace station {

enum class CorPeso { Amarelo, Verde, Vermelho };

// Visibility of the lot summary panels; `preenche` names the panel that takes the remaining width.
struct PaineisResumo {
  bool classificacao = false, especie = false, nomenclatura = false, tipificacao = false, sexo = false;
  std::string preenche;
  bool sexoLargura370 = false;
};

struct ResumoLote {
  std::string titulo;
  db::DataSet totalLote, tipificacao, classificacao, media, mediaSexo, nomenclatura, totalDia;
};

class TPesagemAbateView {
 public:
  virtual ~TPesagemAbateView() = default;
  virtual void ExibeMensagem(const std::string& texto, bool erro) = 0;
  virtual void ExibePeso(const std::string& pesoLiquido, const std::string& tara) = 0;
  virtual void ExibeCorPeso(CorPeso cor) = 0;
  virtual void ExibeLeitura(bool lendo) = 0;  // "&Parar Pesagem" on red, or "&Iniciar Pesagem" on green
  virtual void ExibeFila(const db::DataSet& fila) = 0;
  virtual void ExibePesadas(const db::DataSet& pesadas) = 0;
  virtual void ExibeCabecalho(const db::DataSet& cabecalho) = 0;
  virtual void ExibeResumo(const ResumoLote& resumo) = 0;
  virtual void ExibePaineis(const PaineisResumo& paineis) = 0;
  virtual void ExibeDestaque(bool confirmouPesagem) = 0;  // which grid shows its first row green
  virtual void SuspendeGridPesadas(bool suspenso) = 0;
  virtual void Repinta() = 0;
  virtual void Fechar() = 0;  // closes the window once its pending events run
};

}  // namespace station
