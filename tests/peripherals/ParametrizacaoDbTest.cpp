// The station's peripheral parameters as the loader merges them from the station row, its scale
// items and their scale models, on the real server.
#include <gtest/gtest.h>

#include "peripherals/Rotinas.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "support/PgTestDb.h"

namespace {

using testsupport::PgTestDb;

// The loaders tested here take no connection, so the fixture registers its own in the default
// session under the name Data_Base.
class Parametrizacao : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = PgTestDb::Instance().Connect("Data_Base");
    db::Session::Default().Register(*conn);
    PgTestDb::Instance().Truncate();
  }
  // The default session outlives the fixture, so the connection must leave it before conn is
  // destroyed.
  void TearDown() override { db::Session::Default().Unregister(*conn); }

  void Exec(const std::string& sql) {
    db::Query q(*conn, sql);
    q.ExecSQL();
  }

  // A station "PC01" of company 1 with values in every kind of column.
  void Estacao() {
    // Some values are chosen for their conversion: two characters in caracter_estab, fractions
    // such as 1.5 and 2.6, lower-case and accented words, and a 2 in a yes/no column. Columns not
    // listed, such as the second reader's parity, stay null. Scale items refer to this row by its
    // key, 10.
    Exec(
        "INSERT INTO orvex_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, armazena_buffer, "
        "bits_dados, bits_parada, bits_segundos, caracter_estab, caracter_zerada, controle_fluxo, inicio_string, fim_string, "
        "intervalo_peso, numero_decimais, paridade, porta, posicoes_estab, posicoes_peso, quantidade_verificacao_peso, sleep, "
        "tamanho_string, utiliza_estabilizacao_balanca, variacao_verificacao_peso, utiliza_estabilizacao_balancao, porta_leitor, "
        "paridade_leitor, controle_fluxo_leitor_2, equip_clas_bits_parada, equip_clas_paridade, equip_clas_inicio_lombo, "
        "usa_spool_impressao_etiqueta, porta_impressora_1, porta_impressora_2, terminal_dif, equip_clas_confirmacao_auto) "
        "VALUES (10, 1, 'PC01', 'toledo 9091', 1, 8, 1.5, 9600, 'EX', 'Z', 'Hardware', 2, 13, 5, 1, 'ímpar', 'com1', 1, 2, 3, 150, "
        "7, 1, 2.6, 0, 'com4', 'Par', 'software', 1.5, 'Marca', 12, 1, '/tmp/zebra1', 'GENERIC', 1, 2)");
  }

  std::unique_ptr<db::Connection> conn;
};

TEST_F(Parametrizacao, StationWithoutItems) {
  Estacao();
  const TParametrizacaoPeriferico p = CarregarParametrizacaoEstacao(1, "PC01");
  ASSERT_TRUE(p.Parametrizado);
  EXPECT_EQ(p.Balanca, "TOLEDO 9091") << "the station's own scale name, upper-cased";
  // Without an item there is no scale model to name a routine, which gives the generic one.
  EXPECT_EQ(p.TipoRotinaBalanca, "G");
  EXPECT_EQ(p.PortaComunicacao, "COM1");
  EXPECT_TRUE(p.ArmazenaBuffer);
  EXPECT_EQ(p.TempoEspera, 150);
  EXPECT_EQ(p.CaracterEstab, "E") << "only the first character";
  EXPECT_EQ(p.CaracterOsc, "Z");
  EXPECT_EQ(p.BitsParada, 1.5);
  // The same 1.5 that BitsParada keeps becomes 2 here, and the variation below goes from 2.6 to 3.
  EXPECT_EQ(p.EquipClasBitsParada, 2.0) << "read as an integer";
  EXPECT_EQ(p.VariacaoVerificacaoPeso, 3.0) << "read as an integer";
  // The stored word is 'ímpar' in lower case: parity and flow control words are recognised
  // whatever their case, as 'software' below also shows.
  EXPECT_EQ(p.Paridade, ppImpar);
  EXPECT_EQ(p.ControleFluxo, cfHardware);
  EXPECT_EQ(p.ParidadeLeitor, ppPar);
  EXPECT_EQ(p.ControleFluxoLeitor2, cfSoftware);
  EXPECT_EQ(p.ParidadeLeitor2, ppEspaco) << "a null word is an unknown word";
  EXPECT_EQ(p.EquipClasParidade, ppMarca);
  EXPECT_EQ(p.PortaComunicacaoLeitor, "COM4");
  EXPECT_EQ(p.CaracterInicio, 2);
  EXPECT_EQ(p.CaracterFim, 13);
  EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
  EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 0);
  EXPECT_EQ(p.PosicaoInicialLombo, 12);
  EXPECT_TRUE(p.UsaSpoolImpressaoEtiqueta);
  EXPECT_FALSE(p.EquipClasConfirmacaoAuto) << "only the value 1 is true";
  EXPECT_EQ(p.portaImpressora1, "/tmp/zebra1");
  EXPECT_EQ(p.portaImpressora2, "GENERIC");
  EXPECT_EQ(p.terminalDIF, 1);
  EXPECT_EQ(p.id_parametro_balanca, db::Value(10.0));
  // Item-only columns are empty: the scale counts as a network scale.
  EXPECT_EQ(p.balancaComunicacao, "");
  EXPECT_EQ(p.balancaIP, "");
  EXPECT_EQ(p.balancaIpPorta, 0);
  EXPECT_EQ(p.protocoloCapturaPeso, 0);
  EXPECT_EQ(p.TamanhoBuffer, 0);
  // Without an item its key reads 0, not null.
  EXPECT_EQ(p.id_parametro_balanca_item, db::Value(0.0));
}

TEST_F(Parametrizacao, DefaultItemOverStationAndModel) {
  Estacao();
  // Model 5 has a routine and sequence settings; model 6 has only a name, so that the fallbacks
  // can be seen.
  Exec(
      "INSERT INTO orvex_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso, posicao_inicio_seq_pesagem, "
      "tamanho_seq_pesagem) VALUES (5, 'Trutest xr5000', 't', 1, 3, 4), (6, 'Sem rotina', NULL, NULL, NULL, NULL)");
  // Item 21 is not the default; item 20 is, with a model and its own values over some station ones.
  Exec(
      "INSERT INTO orvex_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao, porta, "
      "sleep, caracter_estab, paridade, tamanho_buffer, posicao_inicio_seq_pesagem, comunicacao, ip, ip_porta, "
      "protocolo_captura_peso) VALUES (20, 10, 5, 1, 'com7', 300, NULL, 'Nenhum', 9, 8, 'I', '10.0.0.5', 4001, 2), "
      "(21, 10, 6, 0, NULL, NULL, '#', NULL, NULL, NULL, 'S', NULL, 40000, NULL)");
  const TParametrizacaoPeriferico p = CarregarParametrizacaoEstacao(1, "PC01");
  ASSERT_TRUE(p.Parametrizado);
  EXPECT_EQ(p.id_parametro_balanca_item, db::Value(20.0));
  // With an item, the name comes from its model, not from the station's own 'toledo 9091'.
  EXPECT_EQ(p.Balanca, "TRUTEST XR5000");
  EXPECT_EQ(p.TipoRotinaBalanca, "T");
  EXPECT_EQ(p.PortaComunicacao, "COM7");
  EXPECT_EQ(p.TempoEspera, 300);
  EXPECT_EQ(p.CaracterEstab, "E") << "a null item value falls back to the station";
  EXPECT_EQ(p.Paridade, ppNenhum);
  EXPECT_EQ(p.TamanhoBuffer, 9);
  EXPECT_EQ(p.FormaEnvioPeso, 1) << "from the model";
  // Both rows give a start position, 8 in the item and 3 in the model. The item leaves the length
  // empty, so the model's 4 is used for it.
  EXPECT_EQ(p.PosicaoInicioIndicadorPesagem, 8) << "the item over the model";
  EXPECT_EQ(p.TamanhoIndicadorPesagem, 4);
  EXPECT_EQ(p.balancaComunicacao, "I");
  EXPECT_EQ(p.balancaIP, "10.0.0.5");
  EXPECT_EQ(p.balancaIpPorta, 4001);
  EXPECT_EQ(p.protocoloCapturaPeso, 2);
  // One stored value, protocolo_captura_peso, shows up in both protocol fields.
  EXPECT_EQ(p.protocoloBalancaPrix, 2);

  // The other item by its key: a model without a routine is the generic routine.
  const TParametrizacaoPeriferico q = CarregarParametrizacaoPeriferico(1, "PC01", 21);
  ASSERT_TRUE(q.Parametrizado);
  EXPECT_EQ(q.id_parametro_balanca_item, db::Value(21.0));
  EXPECT_EQ(q.TipoRotinaBalanca, "G");
  EXPECT_EQ(q.Balanca, "SEM ROTINA");
  EXPECT_EQ(q.PortaComunicacao, "COM1");
  EXPECT_EQ(q.CaracterEstab, "#");
  // Neither the item nor its model sets a buffer size, and the station's tamanho_string of 7 does
  // not fill it.
  EXPECT_EQ(q.TamanhoBuffer, 0);
  EXPECT_EQ(q.balancaComunicacao, "S");
  // The cast makes the comparison hold for a signed 16-bit field too, where 40000 is stored as
  // 40000 - 65536 = -25536.
  EXPECT_EQ(static_cast<uint16_t>(q.balancaIpPorta), 40000) << "a port above 32767 reads back unsigned";

  // The station itself exists, but an unknown item key leaves the whole record unconfigured
  // instead of falling back to the station's values.
  EXPECT_FALSE(CarregarParametrizacaoPeriferico(1, "PC01", 99).Parametrizado) << "an item of no station";
}

TEST_F(Parametrizacao, TwoDefaultItemsGiveOneWholeRow) {
  Estacao();
  // A null padrao counts as default just as 1 does, so both items qualify.
  Exec(
      "INSERT INTO orvex_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, padrao, porta, sleep) "
      "VALUES (30, 10, NULL, 'com2', 30), (31, 10, 1, 'com3', 31)");
  const TParametrizacaoPeriferico p = CarregarParametrizacaoEstacao(1, "PC01");
  ASSERT_TRUE(p.Parametrizado);
  // No order is asked for: either item may come first, but the record never mixes the two.
  const double item = p.id_parametro_balanca_item.AsFloat();
  ASSERT_TRUE(item == 30 || item == 31);
  // Each item's sleep equals its key and its port is its own, so a record mixed from the two rows
  // would fail here.
  EXPECT_EQ(p.TempoEspera, static_cast<int>(item));
  EXPECT_EQ(p.PortaComunicacao, item == 30 ? "COM2" : "COM3");
}

TEST_F(Parametrizacao, StationNotFound) {
  Estacao();
  // Another company, the name in lower case and an unknown name: the station is matched by company
  // and by exact case.
  for (const auto& [empresa, estacao] : std::vector<std::pair<int, std::string>>{{2, "PC01"}, {1, "pc01"}, {1, "PC02"}}) {
    SCOPED_TRACE(estacao + " / " + std::to_string(empresa));
    const TParametrizacaoPeriferico p = CarregarParametrizacaoEstacao(empresa, estacao);
    EXPECT_FALSE(p.Parametrizado);
    // A record that was not loaded still has its starting values: both stability flags are on.
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
    // Empty, not "G": the generic routine is filled in only when a station is found.
    EXPECT_EQ(p.TipoRotinaBalanca, "");
    // The starting parity is none, whereas a station that is found with a null parity word gets
    // ppEspaco.
    EXPECT_EQ(p.Paridade, ppNenhum);
    EXPECT_EQ(p.id_parametro_balanca, db::Value(0));
  }
}

TEST_F(Parametrizacao, StationNameIsBoundNotSpliced) {
  Estacao();
  // Spliced into the statement, this text would add a condition that is true for every row and
  // find PC01. As a bound value it is just a name that no station has.
  EXPECT_FALSE(CarregarParametrizacaoEstacao(1, "PC01' OR '1'='1").Parametrizado);
}

}  // namespace
