// The station's peripheral parameters as the loader merges them from the station row, its scale
// items and their scale models, on the real server.
#include <gtest/gtest.h>

#include "peripherals/PeripheralParameters.h"
#include "platform/db/Query.h"
#include "support/PgTestDb.h"

namespace {

using testsupport::PgTestDb;

using peripherals::LoadPeripheralParameters;
using peripherals::LoadStationParameters;
using peripherals::PeripheralParameters;
using serial::FlowControl;
using serial::Parity;
using serial::StopBits;

// The loaders take their connection; none is registered by name, so nothing is looked up.
class Parametrizacao : public ::testing::Test {
 protected:
  void SetUp() override {
    // The connection belongs to the fixture and is passed to each loader, so there is nothing to
    // unregister and no TearDown.
    conn = PgTestDb::Instance().Connect("Data_Base");
    PgTestDb::Instance().Truncate();
  }

  void Exec(const std::string& sql) {
    db::Query q(*conn, sql);
    q.ExecSQL();
  }

  // A station "PC01" of company 1 with values in every kind of column.
  void Estacao() {
    // The numbers differ where fields could be confused: stability position 1, weight position 2,
    // 3 checks, weight length 7. The parity word is in lower case on purpose, and the
    // two-character caracter_estab shows the cut to one. Item and model columns have no
    // counterpart in this row.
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
  const PeripheralParameters p = LoadStationParameters(*conn, 1, "PC01");
  ASSERT_TRUE(p.configured);
  // The routine comes from a scale model, and a station without items has none, so the generic
  // routine applies.
  EXPECT_EQ(p.scaleRoutine, "G");
  // Stored as 'com1': port names are upper-cased on loading.
  EXPECT_EQ(p.serial.port, "COM1");
  EXPECT_EQ(p.waitMs, 150);
  EXPECT_EQ(p.weighingInterval, 5);
  EXPECT_EQ(p.frame.stableCharacter, "E") << "only the first character";
  EXPECT_EQ(p.serial.baudRate, 9600);
  EXPECT_EQ(p.serial.dataBits, 8);
  // The column holds the number 1.5, which is mapped to the enumeration and not rounded to one or
  // two stop bits.
  EXPECT_EQ(p.serial.stopBits, StopBits::OneAndHalf);
  // Parity words must match in exact case here, and a word that is not recognised gives Space.
  EXPECT_EQ(p.serial.parity, Parity::Space) << "'ímpar' in lower case is not a parity word";
  EXPECT_EQ(p.serial.flowControl, FlowControl::Hardware);
  EXPECT_EQ(p.frame.startCharacter, 2);
  EXPECT_EQ(p.frame.weightPosition, 2);
  // The length of the weight field comes from tamanho_string, while the length of the whole frame,
  // checked further down, comes from the item's tamanho_buffer and is 0 without an item.
  EXPECT_EQ(p.frame.weightLength, 7);
  EXPECT_EQ(p.frame.decimals, 1);
  EXPECT_EQ(p.frame.stabilityPosition, 1);
  EXPECT_EQ(p.frame.stabilityChecks, 3);
  EXPECT_EQ(p.frame.useScaleStability, 1);
  EXPECT_EQ(p.labelPrinter1, "/tmp/zebra1");
  EXPECT_EQ(p.labelPrinter2, "GENERIC");
  EXPECT_TRUE(p.difTerminal);
  // Item-only columns are empty: the scale counts as a network scale.
  EXPECT_EQ(p.communication, "");
  EXPECT_EQ(p.host, "");
  EXPECT_EQ(p.tcpPort, 0);
  EXPECT_EQ(p.frame.captureProtocol, 0);
  EXPECT_EQ(p.frame.frameLength, 0);
  EXPECT_EQ(p.scaleItem, 0);
}

TEST_F(Parametrizacao, DefaultItemOverStationAndModel) {
  Estacao();
  // Model 5 fills in what item 20 leaves empty; model 6 has no routine, for the lookup by key at
  // the end.
  Exec(
      "INSERT INTO orvex_pcp.balanca (id_balanca, nome_modelo_balanca, rotina, forma_envio_peso, posicao_inicio_seq_pesagem, "
      "tamanho_seq_pesagem) VALUES (5, 'Trutest xr5000', 't', 1, 3, 4), (6, 'Sem rotina', NULL, NULL, NULL, NULL)");
  // Item 21 is not the default; item 20 is, with a model and its own values over some station ones.
  Exec(
      "INSERT INTO orvex_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, padrao, porta, "
      "sleep, caracter_estab, paridade, tamanho_buffer, posicao_inicio_seq_pesagem, comunicacao, ip, ip_porta, "
      "protocolo_captura_peso) VALUES (20, 10, 5, 1, 'com7', 300, NULL, 'Nenhum', 9, 8, 'I', '10.0.0.5', 4001, 2), "
      "(21, 10, 6, 0, NULL, NULL, '#', NULL, NULL, NULL, 'S', NULL, 40000, NULL)");
  const PeripheralParameters p = LoadStationParameters(*conn, 1, "PC01");
  ASSERT_TRUE(p.configured);
  EXPECT_EQ(p.scaleItem, 20);
  // Stored as 't' in the model and upper-cased on loading.
  EXPECT_EQ(p.scaleRoutine, "T");
  EXPECT_EQ(p.serial.port, "COM7");
  EXPECT_EQ(p.waitMs, 300);
  EXPECT_EQ(p.frame.stableCharacter, "E") << "a null item value falls back to the station";
  // 'Nenhum' matches in exact case; an unrecognised word would give Space instead.
  EXPECT_EQ(p.serial.parity, Parity::None);
  EXPECT_EQ(p.frame.frameLength, 9);
  EXPECT_EQ(p.frame.sendMode, 1) << "from the model";
  // The item's 8 wins over the model's 3. The item gives no length, so the one below is the
  // model's 4.
  EXPECT_EQ(p.frame.sequencePosition, 8) << "the item over the model";
  EXPECT_EQ(p.frame.sequenceLength, 4);
  EXPECT_EQ(p.communication, "I");
  EXPECT_EQ(p.host, "10.0.0.5");
  EXPECT_EQ(p.tcpPort, 4001);
  EXPECT_EQ(p.frame.captureProtocol, 2);

  // The other item by its key: a model without a routine is the generic routine.
  const PeripheralParameters q = LoadPeripheralParameters(*conn, 1, "PC01", 21);
  ASSERT_TRUE(q.configured);
  EXPECT_EQ(q.scaleItem, 21);
  EXPECT_EQ(q.scaleRoutine, "G");
  // The item's port is null, so the station's own port is used, as with any null item value that
  // the station can supply.
  EXPECT_EQ(q.serial.port, "COM1");
  EXPECT_EQ(q.frame.stableCharacter, "#");
  // Null in the item and absent from the station row, so it reads 0.
  EXPECT_EQ(q.frame.frameLength, 0);
  EXPECT_EQ(q.communication, "S");
  EXPECT_EQ(q.tcpPort, 40000) << "a port above 32767 reads back as it is";

  // A wrong item key is not replaced by the default item or by the station's values: nothing is
  // loaded.
  EXPECT_FALSE(LoadPeripheralParameters(*conn, 1, "PC01", 99).configured) << "an item of no station";
}

TEST_F(Parametrizacao, TwoDefaultItemsGiveOneWholeRow) {
  Estacao();
  // Null and 1 in padrao both mark a default item, so the loader finds two rows for one station.
  Exec(
      "INSERT INTO orvex_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, padrao, porta, sleep) "
      "VALUES (30, 10, NULL, 'com2', 30), (31, 10, 1, 'com3', 31)");
  const PeripheralParameters p = LoadStationParameters(*conn, 1, "PC01");
  ASSERT_TRUE(p.configured);
  // No order is asked for: either item may come first, but the record never mixes the two.
  ASSERT_TRUE(p.scaleItem == 30 || p.scaleItem == 31);
  // Item 30 waits 30 ms on COM2 and item 31 waits 31 ms on COM3, so the key tells which values
  // must come with it.
  EXPECT_EQ(p.waitMs, static_cast<int>(p.scaleItem));
  EXPECT_EQ(p.serial.port, p.scaleItem == 30 ? "COM2" : "COM3");
}

TEST_F(Parametrizacao, StationNotFound) {
  Estacao();
  // The three misses differ in one thing each: the company, the case of the name, the name itself.
  for (const auto& [empresa, estacao] : std::vector<std::pair<int, std::string>>{{2, "PC01"}, {1, "pc01"}, {1, "PC02"}}) {
    SCOPED_TRACE(estacao + " / " + std::to_string(empresa));
    const PeripheralParameters p = LoadStationParameters(*conn, empresa, estacao);
    EXPECT_FALSE(p.configured);
    // The scale's own stability signal is on by default, so a caller must check configured before
    // relying on the other fields.
    EXPECT_EQ(p.frame.useScaleStability, 1);
    EXPECT_EQ(p.scaleRoutine, "");
    // None is the starting value; Space appears only when a station row is read and its word is
    // not recognised.
    EXPECT_EQ(p.serial.parity, Parity::None);
    EXPECT_EQ(p.scaleItem, 0);
  }
}

TEST_F(Parametrizacao, StationNameIsBoundNotSpliced) {
  Estacao();
  // The quotes reach the server as part of the name. If they ended the literal instead, the OR
  // would match the station inserted above.
  EXPECT_FALSE(LoadStationParameters(*conn, 1, "PC01' OR '1'='1").configured);
}

}  // namespace
