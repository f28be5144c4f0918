/*
 * Reads the settings of a weighing station and its scale from one joined row and turns them into a
 * PeripheralParameters record. ParametersQuery builds the statement from the column lists,
 * LoadPeripheralParameters binds and runs it, and Fields, FrameLayout and ScalePortSettings
 * convert the row. The lists decide which table supplies a setting, so a column read further down
 * must first be selected here. BoundedWaitMs stands apart from the query and limits wait times for
 * its callers; its only shared state is the last value it warned about.
 */
#include "peripherals/PeripheralParameters.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <initializer_list>

#include "platform/Log.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Row.h"
#include "platform/serial/SerialPort.h"
#include "platform/text/Text.h"

namespace peripherals {
namespace {

// Scale settings an item may override over the station's own.
constexpr std::initializer_list<const char*> kItemOverStation{"ARMAZENA_BUFFER",
                                                              "BITS_DADOS",
                                                              "BITS_PARADA",
                                                              "BITS_SEGUNDOS",
                                                              "CARACTER_ESTAB",
                                                              "CARACTER_ZERADA",
                                                              "CASAS_DECIMAIS_ARREDONDA_PESO",
                                                              "CONTROLE_FLUXO",
                                                              "FIM_STRING",
                                                              "INICIO_STRING",
                                                              "INTERVALO_PESO",
                                                              "MASCARA_STRING_PESO",
                                                              "NUMERO_DECIMAIS",
                                                              "PARIDADE",
                                                              "PORTA",
                                                              "POSICOES_ESTAB",
                                                              "POSICOES_PESO",
                                                              "QUANTIDADE_VERIFICACAO_PESO",
                                                              "SLEEP",
                                                              "TAMANHO_STRING",
                                                              "UTILIZA_ESTABILIZACAO_BALANCA",
                                                              "VARIACAO_VERIFICACAO_PESO"};

// Sequence-number settings an item may override over its scale model's.
constexpr std::initializer_list<const char*> kItemOverModel{"FORMA_ENVIO_PESO", "POSICAO_INICIO_SEQ_PESAGEM", "TAMANHO_SEQ_PESAGEM"};

// Taken from the item alone, with no station value behind them. For a station without items these
// columns are null, and the record gets empty text or 0 for those it reads.
constexpr std::initializer_list<const char*> kItemOnly{"COMANDO_LEITURA_BALANCA",
                                                       "PROTOCOLO_CAPTURA_PESO",
                                                       "COMUNICACAO",
                                                       "ID_PARAMETRO_BALANCA_ITEM",
                                                       "detectar_porta_serial",
                                                       "IP",
                                                       "IP_PORTA"};

// Taken from the station row alone; an item cannot override them. Each name in these lists goes
// into the statement, so one that is not a column of the table makes the whole query fail, not
// just its own setting.
constexpr std::initializer_list<const char*> kStationOnly{"UTILIZA_ESTABILIZACAO_BALANCAO",
                                                          "PORTA_LEITOR",
                                                          "TIPO_LEITOR",
                                                          "STRING_INICIO_LEITOR",
                                                          "STRING_FIM_LEITOR",
                                                          "BITS_SEGUNDOS_LEITOR",
                                                          "BITS_DADOS_LEITOR",
                                                          "BITS_PARADA_LEITOR",
                                                          "PARIDADE_LEITOR",
                                                          "CONTROLE_FLUXO_LEITOR",
                                                          "ENVIAR_FEEDBACK_LEITOR_SERIAL",
                                                          "ATIVA_LEITOR_2",
                                                          "PORTA_LEITOR_2",
                                                          "TIPO_LEITOR_2",
                                                          "STRING_INICIO_LEITOR_2",
                                                          "STRING_FIM_LEITOR_2",
                                                          "BITS_SEGUNDOS_LEITOR_2",
                                                          "BITS_DADOS_LEITOR_2",
                                                          "BITS_PARADA_LEITOR_2",
                                                          "PARIDADE_LEITOR_2",
                                                          "CONTROLE_FLUXO_LEITOR_2",
                                                          "ENV_FEEDBACK_LEITOR_SERIAL_2",
                                                          "TAMANHO_STRING_LEITOR_2",
                                                          "PORTA_LEITOR_PH",
                                                          "TIPO_LEITOR_PH",
                                                          "BITS_SEGUNDOS_LEITOR_PH",
                                                          "BITS_DADOS_LEITOR_PH",
                                                          "BITS_PARADA_LEITOR_PH",
                                                          "PARIDADE_LEITOR_PH",
                                                          "CONTROLE_FLUXO_LEITOR_PH",
                                                          "UTILIZA_LEITOR_PH",
                                                          "STRING_INICIO_LEITOR_PH",
                                                          "STRING_FIM_LEITOR_PH",
                                                          "TAMANHO_MEDICAO_PH",
                                                          "POSICAO_INICIO_MEDICAO_PH",
                                                          "NUMERO_DECIMAIS_MEDICAO_PH",
                                                          "TAMANHO_STRING_LEITOR_PH",
                                                          "USA_SPOOL_IMPRESSAO_ETIQUETA",
                                                          "TERMINAL_SEM_PORTA_SERIAL",
                                                          "UTILIZA_RFID",
                                                          "EQUIP_CLAS_UTILIZA",
                                                          "EQUIP_CLAS_CONFIRMACAO_AUTO",
                                                          "EQUIP_CLAS_CARC_INI_STR",
                                                          "EQUIP_CLAS_CARC_FIM_STR",
                                                          "EQUIP_CLAS_PORTA",
                                                          "EQUIP_CLAS_BITS_SEGUNDOS",
                                                          "EQUIP_CLAS_BITS_DADOS",
                                                          "EQUIP_CLAS_BITS_PARADA",
                                                          "EQUIP_CLAS_PARIDADE",
                                                          "EQUIP_CLAS_CONTROLE_FLUXO",
                                                          "EQUIP_CLAS_INICIO_TOUCINHO",
                                                          "EQUIP_CLAS_TAMANHO_TOUCINHO",
                                                          "EQUIP_CLAS_INICIO_LOMBO",
                                                          "EQUIP_CLAS_TAMANHO_LOMBO",
                                                          "EQUIP_CLAS_INICIO_PCM",
                                                          "EQUIP_CLAS_TAMANHO_PCM",
                                                          "TROCAR_PROD_BALANCA_ZERADA",
                                                          "PORTA_IMPRESSORA_1",
                                                          "PORTA_IMPRESSORA_2",
                                                          "TERMINAL_DIF",
                                                          "ID_PARAMETRO_BALANCA"};

// Writes one select item per column, putting the column name in place of each '#'. With the
// pattern "COALESCE(PBI.#, P.#) #", PORTA gives "COALESCE(PBI.PORTA, P.PORTA) PORTA". Each item
// starts with a comma, so the result can only follow a select list that already has an entry.
std::string ColumnList(std::initializer_list<const char*> columns, const std::string& pattern) {
  std::string s;
  for (const char* c : columns) {
    std::string item = pattern;
    // Searches again from the start after each replacement, so the loop ends only because no
    // column name contains '#' itself.
    for (size_t p; (p = item.find('#')) != std::string::npos;) item.replace(p, 1, c);
    s += ",\n       " + item;
  }
  return s;
}

// Builds the statement in two forms that differ only in the last condition. By item, the given
// item must belong to the station, otherwise no row comes back. Otherwise the station's default
// item is taken, or the station row alone when it has no items. The outer joins keep that lone
// row, and also an item that has no scale model.
std::string ParametersQuery(bool byItem) {
  // The default 'G' covers an item without a model as well as a model without a routine.
  std::string sql =
      "SELECT /*ROTINASBALANCA*/\n       COALESCE(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,\n"
      "       COALESCE(B.ROTINA, 'G') ROTINA,\n       COALESCE(PBI.TAMANHO_BUFFER, 0) TAMANHO_BUFFER";
  // Only a null in the item falls back to the station: an item's NUMERO_DECIMAIS of 0 wins over a
  // station value of 2. The alias gives the result the plain column name that the readers ask for.
  sql += ColumnList(kItemOverStation, "COALESCE(PBI.#, P.#) #");
  sql += ColumnList(kItemOverModel, "COALESCE(PBI.#, B.#) #");
  sql += ColumnList(kItemOnly, "PBI.#");
  sql += ColumnList(kStationOnly, "P.#");
  sql +=
      "\n  FROM ORVEX_PCP.PARAMETRO_BALANCA P"
      "\n  LEFT JOIN ORVEX_PCP.PARAMETRO_BALANCA_ITEM PBI ON P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA"
      "\n  LEFT JOIN ORVEX_PCP.BALANCA B ON PBI.ID_BALANCA = B.ID_BALANCA"
      "\n WHERE P.ESTACAO = :NOME_ESTACAO"
      "\n   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA";
  // The tautology keeps :ITEM_BALANCA in both forms of the statement.
  sql += byItem ? "\n   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA"
                : "\n   AND COALESCE(PBI.PADRAO, 1) = 1\n   AND CAST(:ITEM_BALANCA AS integer) = CAST(:ITEM_BALANCA AS integer)";
  // In the form without an item, a null PADRAO counts as 1, which lets through both the row of a
  // station without items and an item whose PADRAO was never set. A station whose items all have
  // another value, such as 0, gives no row.
  return sql;
}

// Readers of the result row, named after what the record keeps of each column. A column the row
// leaves empty (the item-only columns of a station without items, settings never filled in) is
// the record's empty text or 0.
struct Fields {
  // A reference, not a copy: the row must outlive this reader.
  const db::Row& row;
  std::string Text(const char* c) const { return row.Optional<std::string>(c).value_or(""); }
  std::string Upper(const char* c) const { return text::ToUpper(Text(c)); }
  // Cuts after conversion to QString, so an accented letter that takes two bytes in UTF-8 is kept
  // whole.
  std::string FirstCharacter(const char* c) const { return QString::fromStdString(Text(c)).left(1).toStdString(); }
  int Integer(const char* c) const { return row.Optional<int>(c).value_or(0); }
  // Only 1 counts as yes; null, 0 and 2 are all no.
  bool One(const char* c) const { return Integer(c) == 1; }
};

// Copies the settings that describe a scale's message, exactly as stored: positions and lengths
// are not checked or shifted here, and a null number arrives as 0.
ScaleFrameLayout FrameLayout(const Fields& r) {
  ScaleFrameLayout f;
  f.startCharacter = r.Integer("INICIO_STRING");
  // Two lengths with similar names are kept apart: TAMANHO_BUFFER is the length of the whole
  // frame, while TAMANHO_STRING, read below, is that of the weight within it.
  f.frameLength = r.Integer("TAMANHO_BUFFER");
  f.weightPosition = r.Integer("POSICOES_PESO");
  f.weightLength = r.Integer("TAMANHO_STRING");
  f.decimals = r.Integer("NUMERO_DECIMAIS");
  f.stabilityPosition = r.Integer("POSICOES_ESTAB");
  f.stableCharacter = r.FirstCharacter("CARACTER_ESTAB");
  f.useScaleStability = r.Integer("UTILIZA_ESTABILIZACAO_BALANCA");
  f.stabilityChecks = r.Integer("QUANTIDADE_VERIFICACAO_PESO");
  f.captureProtocol = r.Integer("PROTOCOLO_CAPTURA_PESO");
  f.sendMode = r.Integer("FORMA_ENVIO_PESO");
  f.sequencePosition = r.Integer("POSICAO_INICIO_SEQ_PESAGEM");
  f.sequenceLength = r.Integer("TAMANHO_SEQ_PESAGEM");
  return f;
}

}  // namespace

// Loads the record for a station of a company. A scaleItem of 0 asks for the default item, any
// other value for exactly that item. Database errors are not caught here, so a returned record
// that is not configured means that no row matched, not that the query failed.
PeripheralParameters LoadPeripheralParameters(db::Connection& connection, int company, const std::string& station, int scaleItem) {
  PeripheralParameters p;
  db::Query q(connection, ParametersQuery(scaleItem != 0));
  q.Bind("NOME_ESTACAO", station).Bind("CODIGO_EMPRESA", company).Bind("ITEM_BALANCA", scaleItem);
  // Without an order, several matching rows (two default items) give the first the server returns.
  const std::optional<db::Row> row = q.All().First();
  // Leaves before configured is set; callers can tell a missing station from one whose settings
  // are merely empty.
  if (!row) return p;
  const Fields r{*row};
  p.configured = true;
  // The id comes from the row, not from the argument: asked with 0, a station whose default item
  // is 12 returns 12.
  p.scaleItem = row->Optional<int64_t>("ID_PARAMETRO_BALANCA_ITEM").value_or(0);  // none: the station row alone
  // Upper case lets a routine stored as "g" match "G", the value the query supplies when there is
  // none.
  p.scaleRoutine = r.Upper("ROTINA");
  p.communication = r.Text("COMUNICACAO");
  p.serial = ScalePortSettings(*row);
  // Done here and not in ScalePortSettings, whose other callers get the port name as it is stored.
  p.serial.port = text::ToUpper(p.serial.port);
  p.host = r.Text("IP");
  p.tcpPort = row->Optional<uint16_t>("IP_PORTA").value_or(0);
  p.waitMs = r.Integer("SLEEP");
  p.weighingInterval = r.Integer("INTERVALO_PESO");
  p.frame = FrameLayout(r);
  p.difTerminal = r.One("TERMINAL_DIF");
  p.labelPrinter1 = r.Text("PORTA_IMPRESSORA_1");
  p.labelPrinter2 = r.Text("PORTA_IMPRESSORA_2");
  return p;
}

// Passes item 0, so the scale settings still include those of the station's default item when
// there is one.
PeripheralParameters LoadStationParameters(db::Connection& connection, int company, const std::string& station) {
  return LoadPeripheralParameters(connection, company, station, 0);
}

// Limits a configured wait to 0 to kMaxWaitMs and returns the value to use; a wait of -5 becomes
// 0. An out-of-range setting is logged and replaced, not refused.
int BoundedWaitMs(int waitMs) {
  const int bounded = std::clamp(waitMs, 0, kMaxWaitMs);
  // Said once per value: the station asks for every frame.
  static std::atomic<long long> lastClamped{LLONG_MIN};  // no int equals it
  // The exchange stores the value and returns the previous one in a single step, so two threads
  // with the same bad value log it once. Only the latest is remembered: -5, -5, -7, -5 gives three
  // warnings. Values in range never reach the exchange and leave the memory as it is.
  if (bounded != waitMs && lastClamped.exchange(waitMs) != waitMs)
    qCWarning(lcScale) << "a wait of" << waitMs << "ms is outside 0 to" << kMaxWaitMs << "ms; waiting" << bounded << "ms";
  return bounded;
}

// Lays the row's port settings over the current ones. A missing or unusable baud rate or number of
// data bits keeps the current value, but the port name is always replaced, so an empty PORTA
// clears it.
serial::SerialSettings ScalePortSettings(const db::Row& row, const serial::SerialSettings& current) {
  serial::SerialSettings s = current;
  s.port = row.Optional<std::string>("PORTA").value_or("");
  const auto rate = row.Optional<int64_t>("BITS_SEGUNDOS");
  // The range is tested on the 64-bit value before the cast: 4294976896 cut to 32 bits would pass
  // as 9600. Rates that are not standard are also ignored.
  if (rate && *rate > 0 && *rate <= INT32_MAX && serial::IsStandardBaudRate(static_cast<int>(*rate))) s.baudRate = static_cast<int>(*rate);
  const auto bits = row.Optional<int64_t>("BITS_DADOS");
  // Accepts 5 to 8 data bits; a 9 or a null leaves the current number.
  if (bits && *bits >= 5 && *bits <= 8) s.dataBits = static_cast<int>(*bits);
  // Empty stop bits, parity and flow control are words the tables do not know, as an unknown value is.
  s.stopBits = serial::StopBitsFromValue(row.Optional<double>("BITS_PARADA").value_or(0));
  s.parity = serial::ParityFromName(row.Optional<std::string>("PARIDADE").value_or(""));
  // The current flow control is handed along with the name, unlike for stop bits and parity, whose
  // converters see only the column's value.
  s.flowControl = serial::FlowControlFromName(row.Optional<std::string>("CONTROLE_FLUXO").value_or(""), current.flowControl);
  return s;
}

}  // namespace peripherals
