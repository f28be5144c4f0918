#pragma once
// A weighing station on the test database: a company with its parameters, a lot of classified
// animals, weight classes, a workstation row whose scale frames are the generic layout
// (STX, 'E' stable / 'O' moving, 7 digits with one decimal, " kg\r\n"), and the station's logic
// driven with a recording view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "station/PesagemAbateView.h"
#include "station/U_PesagemAbateNovo.h"

namespace session {
class SharedSession;
}

struct VisaoGravada : station::TPesagemAbateView {
  std::vector<std::pair<std::string, bool>> mensagens;
  std::string peso, tara;
  station::CorPeso cor = station::CorPeso::Amarelo;
  bool lendo = false, fechada = false, destaque = false, gridSuspenso = false;
  db::DataSet fila, pesadas, cabecalho;
  station::ResumoLote resumo;
  station::PaineisResumo paineis;

  void ExibeMensagem(const std::string& t, bool erro) override { mensagens.emplace_back(t, erro); }
  void ExibePeso(const std::string& p, const std::string& t) override { peso = p, tara = t; }
  void ExibeCorPeso(station::CorPeso c) override { cor = c; }
  void ExibeLeitura(bool l) override { lendo = l; }
  void ExibeFila(const db::DataSet& d) override { fila = d; }
  void ExibePesadas(const db::DataSet& d) override { pesadas = d; }
  void ExibeCabecalho(const db::DataSet& d) override { cabecalho = d; }
  void ExibeResumo(const station::ResumoLote& r) override { resumo = r; }
  void ExibePaineis(const station::PaineisResumo& p) override { paineis = p; }
  void ExibeDestaque(bool c) override { destaque = c; }
  void SuspendeGridPesadas(bool s) override { gridSuspenso = s; }
  void Repinta() override {}
  void Fechar() override { fechada = true; }
  std::string Status() const { return mensagens.empty() ? "" : mensagens.back().first; }
  bool StatusErro() const { return !mensagens.empty() && mensagens.back().second; }
};

class Estacao : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Seeds (each test adds what it needs on top of the base day).
  void Exec(const std::string& sql);
  db::Value Valor(const std::string& sql);
  // An animal of lot 1 classified at hh:mm:ss, halves A and B pending. Returns its id.
  int64_t Animal(int sequencia, const std::string& hora, const std::string& sexo = "M");
  void Estacao_(const std::string& comunicacao = "I", int porta = 0);

  // Opens the station as the window would: creation, then showing.
  void Abre();
  // One generic frame: gross weight in kg, stable or moving.
  static std::string Quadro(double kg, bool estavel = true);
  // Feeds frames through the cycle, as the transports do.
  void Pesa(double kg, bool estavel = true, int vezes = 1);
  // The carcass rows of the day, ordered by id.
  db::DataSet Carcacas();

  std::unique_ptr<session::SharedSession> dm;
  ui::RecordingDialogs dialogos;
  VisaoGravada visao;
  std::unique_ptr<TF_PesagemAbateNovo> estacao;
  std::string hoje;
};
