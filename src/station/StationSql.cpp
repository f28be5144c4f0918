#include "station/StationSql.h"

#include "platform/db/Dialect.h"

// Each statement is built once, on first use.
#define PA_STATEMENT(name, ...)                  \
  const std::string& name() {                    \
    static const std::string text = __VA_ARGS__; \
    return text;                                 \
  }

namespace station::sql {
namespace {

// Lot, purchase order and owner: every station query reaches the company through the order.
constexpr const char* kLotOrderOwner = R"(
  JOIN orvex_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate
  JOIN orvex_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
  JOIN orvex_ven.entidade e ON e.id_entidade = o.id_entidade_proprietario)";

// The station's production line, over the purchase order o: null weighs every line of the company.
constexpr const char* kOnLine = " AND (CAST(:id_linha_producao AS INTEGER) IS NULL OR o.id_linha_producao = :id_linha_producao)";

// Heads of a carcass row: 1 with both halves weighed, 0.5 with one, 0 with none.
constexpr const char* kHeads = "CASE WHEN c.peso1 > 0 AND c.peso2 > 0 THEN 1 WHEN c.peso1 > 0 OR c.peso2 > 0 THEN 0.5 ELSE 0 END";

// One branch of the queue, read in the queue's order only as far as the screen and the cycle need:
// the first :limite rows of the whole queue are among the first :limite of each branch. `banda`
// 'A'/'B'; `filtro` the branch's conditions on r; `tg`, `q`, `da` the typing, quality and
// destination keys and `hora` the classification time, over the row x read; `endereco` the half's
// storage address.
//
// The animals are chosen over the animal, its lot and its purchase order alone, and the names are
// looked up for the rows chosen: planned as one join of eleven tables, the statement took 60 to
// 90 ms to plan (more than it takes to run), at each of a station's first reads. The species,
// the production line and the owner are foreign keys, so "has one" is "is not null" (the owner's
// is NOT NULL), and the company's parameters are the same row for every animal.
std::string BoundedQueueBranch(const char* banda, const std::string& filtro, const char* tg, const char* q, const char* da,
                               const char* hora, const char* endereco) {
  return std::string(
             "(SELECT x.numero_lote, x.id_lote_abate,"
             " (SELECT e.nome FROM orvex_ven.entidade e WHERE e.id_entidade = x.id_entidade_proprietario) AS pecuarista,"
             " x.sequencia_abate, '") +
         banda + "' AS banda, esp.id_especie_gado, esp.descricao AS descricao_especie, " + tg +
         " AS id_tipificacao_gado,"
         " (SELECT tg.descricao FROM orvex_pec.tipificacao_gado tg WHERE tg.id_tipificacao_gado = " +
         tg +
         ") AS descricao_destino, x.id_tipificacao_carcaca,"
         " (SELECT tc.descricao FROM orvex_pec.tipificacao_carcaca tc WHERE tc.id_tipificacao_carcaca = x.id_tipificacao_carcaca)"
         " AS descricao_tipificacao, " +
         q + " AS id_qualidade_carcaca, (SELECT q.descricao FROM orvex_pec.qualidade_carcaca q WHERE q.id_qualidade_carcaca = " + q +
         ") AS descricao_qualidade, x.id_carcaca_pesagem, x.hora AS data_classificacao, esp.id_grupo_especie, x.id_idade, " + endereco +
         " AS id_endereco_almoxarifado, esp.peso_minimo, esp.pesagem, x.sexo, x.id_registro_abate,"
         " (SELECT da.sigla FROM orvex_pec.destino_abate da WHERE da.id_destino_abate = " +
         da +
         ") AS sigla, x.cracha"
         "\n  FROM (SELECT r.*, " +
         hora +
         " AS hora, l.numero_lote, l.id_destino_abate AS destino_lote, o.id_entidade_proprietario"
         "\n    FROM orvex_pec.registro_abate r"
         "\n    JOIN orvex_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate"
         "\n    JOIN orvex_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado"
         "\n   WHERE r.data_abate = :data_abate AND o.codigo_empresa = :codigo_empresa" +
         kOnLine + " AND " + filtro +
         "\n     AND r.id_especie IS NOT NULL AND o.id_linha_producao IS NOT NULL"
         " AND EXISTS (SELECT FROM orvex_pec.parametros pr WHERE pr.codigo_empresa = :codigo_empresa)"
         "\n   ORDER BY " +
         hora +
         ", r.sequencia_abate LIMIT :limite) x"
         "\n  JOIN orvex_pec.especie_gado esp ON esp.id_especie_gado = x.id_especie)";
}

// Columns of a carcass row as the recording and the weighed grid read them, for one half.
// Half B shows its own weight, weighing time, quality and typing (falling back to half A's).
std::string CarcassColumns(char banda, const char* ultimaColuna) {
  const bool a = banda == 'A';
  return std::string(R"(SELECT esp.descricao AS "Espécie", c.carcaca1 AS "Número Carcaça1", c.carcaca2 AS "Número Carcaça2",)") +
         (a ? " c.peso1" : " c.peso2") + R"( AS "Peso", ')" + banda + "' AS banda," +
         (a ? " r.data_pesagem_banda_a" : " r.data_pesagem_banda_b") +
         R"( AS data_pesagem, c.peso1 + c.peso2 AS "Total", tg.sigla, tg.descricao AS "Tipificação",
       q.descricao AS "Qualidade", cl.descricao AS "Classificação", c.id_carcaca_pesagem, c.id_classificacao_pesagem,
       c.id_qualidade_carcaca, c.id_tipificacao_gado, c.id_lote_abate, c.id_especie_gado, c.sequencia1, c.sequencia2,
       esp.pesagem AS pesagem_unica, c.impresso, c.codigo_almoxarifado, c.id_endereco_almoxarifado,
       c.id_tipificacao_carcaca, esp.sexo, c.tara, c.nome_terminal, c.percentual_desconto_peso,
       r.sequencia_abate AS "Rastreabilidade", c.id_raca, c.id_idade, c.id_destino_abate, c.id_ocorrencia_abate,
       c.id_endereco_almoxarifado_b, CASE WHEN tg.gera_quarteio_virtual = 1 THEN 1 ELSE 0 END AS gera_quarteio_virtual,
       l.numero_lote, e.nome AS nome_pecuarista, c.peso1, c.peso2, c.id_qualidade_carcaca_b, c.id_tipificacao_gado_b,
       esp.peso_minimo, )" +
         ultimaColuna;
}

// A weighed half in the grid: inner joins throughout, DIF halves left out. The join already
// implies a linked animal; saying it lets the planner walk registro_abate_pesadas_a/_b in order.
std::string WeighedBranch(char banda) {
  const bool a = banda == 'A';
  return CarcassColumns(banda, a ? "esp.id_grupo_especie, r.ordem_pesagem_banda_a AS ordem_pesagem"
                                 : "esp.id_grupo_especie, r.ordem_pesagem_banda_b AS ordem_pesagem") +
         R"(
  FROM orvex_pec.carcaca_pesagem c
  JOIN orvex_pec.registro_abate r ON r.id_carcaca_pesagem = c.id_carcaca_pesagem)" +
         kLotOrderOwner + R"(
  JOIN orvex_pec.especie_gado esp ON esp.id_especie_gado = c.id_especie_gado
  JOIN orvex_pec.classificacao_pesagem cl ON cl.id_classificacao_pesagem = c.id_classificacao_pesagem
  JOIN orvex_pec.qualidade_carcaca q ON q.id_qualidade_carcaca = )" +
         (a ? "c.id_qualidade_carcaca" : "COALESCE(c.id_qualidade_carcaca_b, c.id_qualidade_carcaca)") +
         "\n  JOIN orvex_pec.tipificacao_gado tg ON tg.id_tipificacao_gado = " +
         (a ? "c.id_tipificacao_gado" : "COALESCE(c.id_tipificacao_gado_b, c.id_tipificacao_gado)") +
         "\n WHERE r.data_abate = :DATA_ABATE AND o.codigo_empresa = :CODIGO_EMPRESA" + kOnLine +
         " AND r.id_carcaca_pesagem IS NOT NULL AND " +
         (a ? "c.peso1 > 0 AND COALESCE(r.classificado_dif, 0) = 0" : "c.peso2 > 0 AND COALESCE(r.classificado_dif_banda_b, 0) = 0");
}

// The production line of lot `lot`, looked up row by row: the day has a few dozen lots, and a
// join would let the planner read every purchase order there is to match them.
std::string LineOfLot(const std::string& lot) {
  return "(SELECT o.id_linha_producao FROM orvex_pec.ordem_compra_gado o WHERE o.id_ordem_compra_gado = " + lot + ".id_ordem_compra_gado)";
}

// A weighed half of the day for the reversal.
std::string LastWeighingBranch(char banda) {
  const bool a = banda == 'A';
  const std::string data = a ? "r.data_pesagem_banda_a" : "r.data_pesagem_banda_b";
  return "SELECT " + data + " AS data_pesagem, " + (a ? "r.ordem_pesagem_banda_a" : "r.ordem_pesagem_banda_b") + " AS ordem_pesagem, '" +
         banda + "' AS banda, cp.id_carcaca_pesagem, " + (a ? "cp.peso1" : "cp.peso2") +
         R"( AS peso, cp.peso1 + cp.peso2 AS peso_total, cp.id_especie_gado,
       r.id_registro_abate, r.sequencia_abate, o.id_ordem_compra_gado, l.sequencia AS sequencia_lote,
       CASE WHEN r.data_pesagem_banda_a IS NOT NULL AND r.data_pesagem_banda_b IS NOT NULL THEN 2 ELSE 1 END AS possui_duas_bandas
  FROM orvex_pec.carcaca_pesagem cp
  JOIN orvex_pec.registro_abate r ON r.id_carcaca_pesagem = cp.id_carcaca_pesagem
  JOIN orvex_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate
  JOIN orvex_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
 WHERE r.data_abate = :data_abate AND o.codigo_empresa = :codigo_empresa)" +
         kOnLine + " AND " + data + " IS NOT NULL AND " +
         (a ? "COALESCE(r.classificado_dif, 0) = 0" : "COALESCE(r.classificado_dif_banda_b, 0) = 0");
}

// Weighing parameters, agent first; `filtro` the extra condition of both tables.
std::string WeighingFactorsQuery(const std::string& filtro) {
  const std::string colunas = "tipo_fator, fator, k, fator_macho, fator_femea";
  return "SELECT prioridade, " + colunas + " FROM (\nSELECT 3 AS prioridade, id_parametro_pesagem AS ordem, " + colunas +
         " FROM orvex_pec.parametro_pesagem WHERE 1 = 1" + filtro + "\nUNION ALL\nSELECT 1, id_parametro_pesagem_assessor, " + colunas +
         " FROM orvex_pec.parametro_pesagem_assessor WHERE id_entidade = :id_entidade" + filtro + "\n) x ORDER BY prioridade, ordem";
}

// `half` 'a' or 'b'. Only a half still unweighed: a half another station recorded meanwhile
// updates nothing. The weighing's order tells apart halves weighed within the same second.
// The half's weighing and the animal's carcass row; never over the row another station's recording
// of the other half made meanwhile (that row would be left with no animal).
std::string LinkHalf(char half) {
  const std::string data = std::string("data_pesagem_banda_") + half, ordem = std::string("ordem_pesagem_banda_") + half;
  return "UPDATE orvex_pec.registro_abate SET " + data + " = " + db::CurrentDialect().ServerNow() + ", " + ordem + " = " +
         db::CurrentDialect().SequenceNextValueOf("orvex_pec.sq_ordem_pesagem") +
         ", id_carcaca_pesagem = :ID_CARCACA_PESAGEM WHERE id_registro_abate = :ID_REGISTRO_ABATE AND " + data +
         " IS NULL AND (id_carcaca_pesagem IS NULL OR id_carcaca_pesagem = :ID_CARCACA_PESAGEM)";
}

std::string WeighedHalfOfCarcass(char half) {
  return std::string("SELECT 1 AS pesada FROM orvex_pec.registro_abate WHERE id_carcaca_pesagem = :ID_CARCACA_PESAGEM") +
         " AND data_pesagem_banda_" + half + " IS NOT NULL";
}

std::string UnlinkHalf(char half) {
  return std::string("UPDATE orvex_pec.registro_abate SET data_pesagem_banda_") + half + " = NULL, ordem_pesagem_banda_" + half +
         " = NULL WHERE id_carcaca_pesagem = :ID_CARCACA_PESAGEM";
}

std::string ClearWeightOfHalf(char h) {
  return std::string("UPDATE orvex_pec.carcaca_pesagem SET peso") + h + " = 0, sequencial_conta_corrente" + h +
         " = NULL, id_classificacao_pesagem = :ID_CLASSIFICACAO_PESAGEM WHERE id_carcaca_pesagem = :ID_CARCACA_PESAGEM";
}

// Rows of the lot's weighed halves for the lot total: quantity, weight and rendering share.
std::string LotHalves(char h, const char* typing) {
  const std::string peso = std::string("c.peso") + h;
  return "SELECT c.id_lote_abate, CASE WHEN COALESCE(t.graxaria, 0) = 1 THEN 0 ELSE 0.5 END AS quantidade, " + peso +
         " AS peso, CASE WHEN t.graxaria = 1 THEN 0.5 ELSE 0 END AS graxaria"
         "\n  FROM orvex_pec.carcaca_pesagem c"
         "\n  LEFT JOIN orvex_pec.tipificacao_gado t ON t.id_tipificacao_gado = " +
         typing + "\n WHERE c.id_lote_abate = :id_lote_abate AND (" + peso + " > 0 OR t.pesagem_carcaca_dif = 1)";
}

std::string HalvesByTyping(char h, const char* typing, const char* data) {
  return std::string("SELECT ") + typing + " AS id_tipificacao, c.peso" + h +
         " AS peso FROM orvex_pec.carcaca_pesagem c"
         " JOIN orvex_pec.especie_gado esp ON esp.id_especie_gado = c.id_especie_gado"
         " JOIN orvex_pec.registro_abate r ON r.id_carcaca_pesagem = c.id_carcaca_pesagem"
         " WHERE c.id_lote_abate = :id_lote_abate AND " +
         data + " IS NOT NULL";
}

}  // namespace

// Whether half B is classified on its own is the company's setting: tested once per statement
// (the company is the queue's), so the branch that does not apply reads no animal at all.
PA_STATEMENT(
    Queue,
    "SELECT f.*, TO_CHAR(f.data_classificacao, 'hh24:mi:ss') AS hora_classificacao,"
    " ROW_NUMBER() OVER (ORDER BY f.data_classificacao, f.banda, f.sequencia_abate) AS linha FROM (\n" +
        BoundedQueueBranch("A", "r.classificado = 1 AND r.data_pesagem_banda_a IS NULL AND COALESCE(r.classificado_dif, 0) = 0",
                           "x.id_tipificacao", "x.id_qualidade", "COALESCE(x.procedencia_final, x.destino_lote)", "r.data_classificacao",
                           "x.id_endereco_almoxarifado") +
        "\nUNION ALL\n" +
        BoundedQueueBranch("B",
                           "r.classificado = 1 AND r.data_pesagem_banda_b IS NULL AND COALESCE(r.classificado_dif_banda_b, 0) = 0"
                           " AND COALESCE((SELECT p1.utiliza_desclassificacao_banda FROM orvex_pec.parametros p1"
                           " WHERE p1.codigo_empresa = :codigo_empresa), 0) = 0",
                           "x.id_tipificacao", "x.id_qualidade", "COALESCE(x.procedencia_final, x.destino_lote)",
                           "COALESCE(r.data_class_banda_b, r.data_classificacao)", "x.id_endereco_almoxarifado_b") +
        "\nUNION ALL\n" +
        BoundedQueueBranch("B",
                           "r.classificado_banda_b = 1 AND r.data_pesagem_banda_b IS NULL AND COALESCE(r.classificado_dif_banda_b, 0) = 0"
                           " AND COALESCE((SELECT p1.utiliza_desclassificacao_banda FROM orvex_pec.parametros p1"
                           " WHERE p1.codigo_empresa = :codigo_empresa), 0) = 1",
                           "x.id_tipificacao_b", "x.id_qualidade_b", "COALESCE(x.procedencia_final_b, x.destino_lote)",
                           "COALESCE(r.data_class_banda_b, r.data_classificacao)", "x.id_endereco_almoxarifado_b") +
        "\n) f\nORDER BY f.data_classificacao, f.banda, f.sequencia_abate LIMIT :limite")

PA_STATEMENT(OpenLots, std::string(R"(SELECT l.id_lote_abate, l.numero_lote, e.nome AS pecuarista, l.sequencia,
       o.id_linha_producao, o.id_ordem_compra_gado
  FROM orvex_pec.lote_abate l
  JOIN orvex_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
  JOIN orvex_ven.entidade e ON e.id_entidade = o.id_entidade_proprietario
 WHERE l.data = :DATA_ABATE AND o.codigo_empresa = :codigo_empresa AND l.data_encerramento IS NULL)" +
                                   std::string(kOnLine) + "\n ORDER BY l.sequencia"))

PA_STATEMENT(Carcass, CarcassColumns('A', "c.local_pesagem_dif") + R"(
  FROM orvex_pec.carcaca_pesagem c
  JOIN orvex_pec.lote_abate l ON l.id_lote_abate = c.id_lote_abate
  JOIN orvex_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
  JOIN orvex_ven.entidade e ON e.id_entidade = o.id_entidade_proprietario
  LEFT JOIN orvex_pec.especie_gado esp ON esp.id_especie_gado = c.id_especie_gado
  LEFT JOIN orvex_pec.classificacao_pesagem cl ON cl.id_classificacao_pesagem = c.id_classificacao_pesagem
  LEFT JOIN orvex_pec.qualidade_carcaca q ON q.id_qualidade_carcaca = c.id_qualidade_carcaca
  LEFT JOIN orvex_pec.tipificacao_gado tg ON tg.id_tipificacao_gado = c.id_tipificacao_gado
  LEFT JOIN orvex_pec.registro_abate r ON r.id_carcaca_pesagem = c.id_carcaca_pesagem
 WHERE c.id_carcaca_pesagem = :ID_CARCACA_PESAGEM
 ORDER BY data_pesagem DESC)")

// Weights, tare and factors come from doubles, which a parameter carries with 17 digits
// (247.3 as 247.30000000000001); the row keeps them at the station's precision.
PA_STATEMENT(UpdateCarcass, std::string(R"(UPDATE orvex_pec.carcaca_pesagem SET
  carcaca1 = :CARCACA1, peso1 = ROUND(CAST(:PESO1 AS NUMERIC), 4), carcaca2 = :CARCACA2, peso2 = ROUND(CAST(:PESO2 AS NUMERIC), 4), sequencia1 = ROUND(CAST(:SEQUENCIA1 AS NUMERIC), 6),
  sequencia2 = ROUND(CAST(:SEQUENCIA2 AS NUMERIC), 6), id_especie_gado = :ID_ESPECIE_GADO, id_classificacao_pesagem = :ID_CLASSIFICACAO_PESAGEM,
  id_qualidade_carcaca = :ID_QUALIDADE_CARCACA, id_tipificacao_gado = :ID_TIPIFICACAO_GADO,
  id_tipificacao_carcaca = :ID_TIPIFICACAO_CARCACA, impresso = :IMPRESSO, id_endereco_almoxarifado = :ID_ENDERECO_ALMOXARIFADO,
  tara = ROUND(CAST(:TARA AS NUMERIC), 4), nome_terminal = :NOME_TERMINAL, percentual_desconto_peso = ROUND(CAST(:PERCENTUAL_DESCONTO_PESO AS NUMERIC), 6), id_raca = :ID_RACA,
  id_idade = :ID_IDADE, id_destino_abate = :ID_DESTINO_ABATE, id_ocorrencia_abate = :ID_OCORRENCIA_ABATE,
  id_endereco_almoxarifado_b = :ID_ENDERECO_ALMOXARIFADO_B, id_tipificacao_gado_b = :ID_TIPIFICACAO_GADO_B,
  id_qualidade_carcaca_b = :ID_QUALIDADE_CARCACA_B
 WHERE id_carcaca_pesagem = :OLD_ID_CARCACA_PESAGEM)"))

PA_STATEMENT(InsertCarcass, std::string(R"(INSERT INTO orvex_pec.carcaca_pesagem
  (carcaca1, peso1, carcaca2, peso2, id_carcaca_pesagem, id_classificacao_pesagem, id_qualidade_carcaca,
   id_tipificacao_gado, id_tipificacao_carcaca, id_lote_abate, id_especie_gado, sequencia1, sequencia2, impresso,
   codigo_almoxarifado, id_endereco_almoxarifado, tara, nome_terminal, percentual_desconto_peso, id_raca, id_idade,
   id_destino_abate, id_ocorrencia_abate, id_qualidade_carcaca_b, id_tipificacao_gado_b, local_pesagem_dif)
VALUES
  (:CARCACA1, ROUND(CAST(:PESO1 AS NUMERIC), 4), :CARCACA2, ROUND(CAST(:PESO2 AS NUMERIC), 4), :ID_CARCACA_PESAGEM, :ID_CLASSIFICACAO_PESAGEM, :ID_QUALIDADE_CARCACA,
   :ID_TIPIFICACAO_GADO, :ID_TIPIFICACAO_CARCACA, :ID_LOTE_ABATE, :ID_ESPECIE_GADO, ROUND(CAST(:SEQUENCIA1 AS NUMERIC), 6), ROUND(CAST(:SEQUENCIA2 AS NUMERIC), 6), :IMPRESSO,
   :CODIGO_ALMOXARIFADO, :ID_ENDERECO_ALMOXARIFADO, ROUND(CAST(:TARA AS NUMERIC), 4), :NOME_TERMINAL, ROUND(CAST(:PERCENTUAL_DESCONTO_PESO AS NUMERIC), 6), :ID_RACA, :ID_IDADE,
   :ID_DESTINO_ABATE, :ID_OCORRENCIA_ABATE, :ID_QUALIDADE_CARCACA_B, :ID_TIPIFICACAO_GADO_B, :LOCAL_PESAGEM_DIF))"))

PA_STATEMENT(NextCarcassId, "select " + db::CurrentDialect().SequenceNextValueOf("orvex_pec.sq_carcaca_pesagem") + " as sequencial")

PA_STATEMENT(HalvesWeighedInLot, std::string(R"(SELECT SUM(CASE WHEN data_pesagem_banda_a IS NOT NULL THEN 1 ELSE 0 END)
     + SUM(CASE WHEN data_pesagem_banda_b IS NOT NULL THEN 1 ELSE 0 END) AS qtde
  FROM orvex_pec.registro_abate
 WHERE id_lote_abate = :id_lote_abate)"))

// A total bound as a double arrives with 17 digits (200.1 as 200.09999999999999), which would
// fall into the gap between two classes; six decimals keep every real total as it is.
// Overlapping classes of a species are a set-up fault; the lowest range wins, always the same.
PA_STATEMENT(WeightClass, std::string(R"(SELECT id_classificacao_pesagem, descricao, peso_inicial, peso_final,
       codigo_empresa, id_especie_gado, renegociar
  FROM orvex_pec.classificacao_pesagem
 WHERE ROUND(CAST(:PESO_TOTAL AS NUMERIC), 6) BETWEEN peso_inicial AND peso_final
   AND ativo = 1 AND id_especie_gado = :ID_ESPECIE_GADO AND codigo_empresa = :CODIGO_EMPRESA
 ORDER BY peso_inicial, id_classificacao_pesagem)"))

// Halves weighed in the same second: B was hung after A.
PA_STATEMENT(LastWeighings,
             "SELECT u.* FROM (\n" + LastWeighingBranch('A') + "\nUNION ALL\n" + LastWeighingBranch('B') +
                 "\n) u\nORDER BY u.data_pesagem DESC, u.ordem_pesagem DESC NULLS LAST, u.banda DESC, u.id_registro_abate DESC")

// Each half's branch read newest first and only as far as the grid shows (:LIMITE, null: all).
PA_STATEMENT(
    Weighed,
    "SELECT g.*, TO_CHAR(g.data_pesagem, 'hh24:mi:ss') AS hora_pesagem,"
    " ROW_NUMBER() OVER (ORDER BY g.data_pesagem DESC, g.ordem_pesagem DESC NULLS LAST, g.banda DESC, g.id_carcaca_pesagem DESC)"
    " AS linha FROM (\n(" +
        WeighedBranch('A') +
        "\n ORDER BY r.data_pesagem_banda_a DESC, r.ordem_pesagem_banda_a DESC NULLS LAST, c.id_carcaca_pesagem DESC LIMIT :LIMITE)"
        "\nUNION ALL\n(" +
        WeighedBranch('B') +
        "\n ORDER BY r.data_pesagem_banda_b DESC, r.ordem_pesagem_banda_b DESC NULLS LAST, c.id_carcaca_pesagem DESC LIMIT :LIMITE)"
        "\n) g\nORDER BY g.data_pesagem DESC, g.ordem_pesagem DESC NULLS LAST, g.banda DESC, g.id_carcaca_pesagem DESC LIMIT :LIMITE")

// quantidade_pesadas counts the lot's carcass rows (its animals begun), quantidade_animais the
// animals of the lot; the screen adds the animal on the scale from the queue it reads alongside.
PA_STATEMENT(LotHeader, std::string(R"(SELECT h.pecuarista, h.id_ordem_compra_gado, h.id_entidade_acessor, h.data_abate, h.lote,
       h.numero_lote, h.id_lote_abate, h.quantidade_pesadas,
       orvex_pec.pkg_lote_abate__quantidade_animais_lote(h.id_lote_abate) AS quantidade_animais
  FROM (SELECT e.nome AS pecuarista, o.id_ordem_compra_gado, o.id_entidade_acessor, l.data AS data_abate,
               l.sequencia AS lote, l.numero_lote, l.id_lote_abate,
               COUNT(c.id_carcaca_pesagem) AS quantidade_pesadas
          FROM orvex_pec.lote_abate l
          JOIN orvex_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
          JOIN orvex_ven.entidade e ON e.id_entidade = o.id_entidade_proprietario
          LEFT JOIN orvex_pec.carcaca_pesagem c ON c.id_lote_abate = l.id_lote_abate
         WHERE l.id_lote_abate = :id_lote_abate
         GROUP BY e.nome, o.id_ordem_compra_gado, l.data, l.sequencia, l.numero_lote, l.id_lote_abate, o.id_entidade_acessor) h)"))

PA_STATEMENT(CompanyParameters, std::string(R"(SELECT p.modo_classificacao_final, p.tara_pesagem_carcaca, p.utiliza_desconto_default_preco,
       p.perc_desconto_acerto_preco, p.etq_abate_sem_rastreabilidade, p.local_imp_etq_rastreabilidade,
       p.utiliza_etiquetas_simultaneas, p.id_layout_etq_abate, p.porta_impressao_etq_abate,
       p.layout_etiqueta_classificacao, COALESCE(le.ativo, 0) AS layout_ativo,
       p.imprimir_p1_traseiro, p.imprimir_p1_ponta_agulha, p.imprimir_p1_dianteiro,
       p.imprimir_p2_traseiro, p.imprimir_p2_ponta_agulha, p.imprimir_p2_dianteiro,
       p.exibir_resumo_abate_destino, p.exibir_resumo_abate_peso, p.exibir_resumo_abate_especie,
       p.exibir_resumo_abate_sexo, p.exibir_resumo_abate_classif,
       p.media, p.codigo_almoxarifado_padrao, p.codigo_tipo_movimentacao, p.utiliza_end_class_final,
       p.grava_dados_porta, p.imprime_romaneio_final, p.aguarda_estabilizacao, p.quando_imp_etq_carcaca_abate,
       p.utiliza_class_auto_carcaca, p.utiliza_desclassificacao_banda, p.exibir_carcaca_fora_sequencia
  FROM orvex_pec.parametros p
  LEFT JOIN orvex_ven.layout_exp le ON le.id_layout_exp = p.layout_etiqueta_classificacao
 WHERE p.codigo_empresa = :codigo_empresa)"))

PA_STATEMENT(StationScale, std::string(R"(SELECT p.*, b.nome_modelo_balanca, b.rotina
  FROM orvex_pcp.parametro_balanca p
  JOIN orvex_pcp.balanca b ON b.id_balanca = p.id_balanca
 WHERE p.codigo_empresa = :CODIGO_EMPRESA AND p.estacao = :ESTACAO)"))

PA_STATEMENT(StationLine, std::string(R"(SELECT id_linha_producao FROM orvex_pcp.parametro_balanca
 WHERE codigo_empresa = :codigo_empresa AND estacao = :estacao AND id_linha_producao IS NOT NULL)"))

PA_STATEMENT(SpeciesGroupTare, std::string(R"(SELECT tara FROM orvex_pec.tara_grupo_especie
 WHERE id_grupo_especie = :id_grupo_especie AND codigo_empresa = :codigo_empresa)"))

PA_STATEMENT(InsertScaleLog,
             "INSERT INTO orvex_pec.carcaca_pesagem_log_balanca (id_carcaca_pesagem_log_balanca, id_carcaca_pesagem,"
             " string_balanca, banda) VALUES (" +
                 db::CurrentDialect().SequenceNextValueOf("orvex_pec.sq_carcaca_pesagem_log_balanca") +
                 ", :p_id_carcaca_pesagem, :p_log, :p_banda)")

// The log of a recording whose commit was found after a loss: the commit's own round trip may have
// written it already.
PA_STATEMENT(InsertScaleLogOnce,
             "INSERT INTO orvex_pec.carcaca_pesagem_log_balanca (id_carcaca_pesagem_log_balanca, id_carcaca_pesagem,"
             " string_balanca, banda) SELECT " +
                 db::CurrentDialect().SequenceNextValueOf("orvex_pec.sq_carcaca_pesagem_log_balanca") +
                 ", :p_id_carcaca_pesagem, :p_log, :p_banda WHERE NOT EXISTS (SELECT 1 FROM orvex_pec.carcaca_pesagem_log_balanca"
                 " WHERE id_carcaca_pesagem = :p_id_carcaca_pesagem AND string_balanca = :p_log)")

PA_STATEMENT(TraceabilityIntegration, std::string("select id_integracao_api from orvex_mat.integracao_api where nome = 'ECOTRACE'"))

PA_STATEMENT(LotTotals,
             "SELECT t.*, lc.quantidade_lote, lc.quantidade_lote - t.\"Pesadas\" - t.\"Graxaria\" AS \"Restantes\""
             "\n  FROM (SELECT o.id_ordem_compra_gado, l.numero_lote, o.id_linha_producao, e.nome AS pecuarista,"
             R"(
               SUM(h.quantidade) AS "Pesadas",
               CASE WHEN SUM(h.quantidade) = 0 THEN 0 ELSE ROUND(SUM(h.peso) / SUM(h.quantidade) / 15, 1) END AS "Média @",
               CASE WHEN SUM(h.quantidade) = 0 THEN 0 ELSE ROUND(SUM(h.peso) / SUM(h.quantidade), 1) END AS "Média Kg",
               SUM(h.peso) AS "Total Peso", SUM(h.graxaria) AS "Graxaria"
          FROM ()" +
                 LotHalves('1', "c.id_tipificacao_gado") + "\nUNION ALL\n" + LotHalves('2', "c.id_tipificacao_gado_b") + R"() h
          JOIN orvex_pec.lote_abate l ON l.id_lote_abate = h.id_lote_abate
          JOIN orvex_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
          JOIN orvex_ven.entidade e ON e.id_entidade = o.id_entidade_proprietario
         WHERE l.id_lote_abate = :id_lote_abate
         GROUP BY o.id_ordem_compra_gado, l.numero_lote, o.id_linha_producao, e.nome) t
 CROSS JOIN (SELECT SUM(quantidade) AS quantidade_lote FROM orvex_pec.lote_abate_curral
              WHERE id_lote_abate = :id_lote_abate) lc)")

PA_STATEMENT(DayTotals, R"(SELECT d.cabecas, d.pesadas, d.graxaria, d.cabecas - d.pesadas - d.graxaria AS restantes
  FROM (SELECT (SELECT SUM(lc.quantidade)
                  FROM orvex_pec.lote_abate l2
                  JOIN orvex_pec.lote_abate_curral lc ON lc.id_lote_abate = l2.id_lote_abate
                 WHERE l2.data = :DATA_ABATE AND )" +
                            LineOfLot("l2") + R"( = :ID_LINHA_PRODUCAO) AS cabecas,
               SUM(CASE WHEN COALESCE(c.peso1, 0) = 0 THEN CASE WHEN tg.pesagem_carcaca_dif = 1 THEN 0.5 ELSE 0 END
                        WHEN esp.pesagem = 'U' THEN 1 WHEN tg.graxaria = 1 THEN 0 ELSE 0.5 END
                 + CASE WHEN COALESCE(c.peso2, 0) = 0 THEN CASE WHEN tg2.pesagem_carcaca_dif = 1 THEN 0.5 ELSE 0 END
                        WHEN tg2.graxaria = 1 THEN 0 ELSE 0.5 END) AS pesadas,
               SUM(CASE WHEN tg.graxaria = 1 THEN 0.5 ELSE 0 END + CASE WHEN tg2.graxaria = 1 THEN 0.5 ELSE 0 END) AS graxaria
          FROM orvex_pec.lote_abate l
          LEFT JOIN orvex_pec.carcaca_pesagem c ON c.id_lote_abate = l.id_lote_abate
          LEFT JOIN orvex_pec.classificacao_pesagem cl ON cl.id_classificacao_pesagem = c.id_classificacao_pesagem
          LEFT JOIN orvex_pec.especie_gado esp ON esp.id_especie_gado = cl.id_especie_gado
          LEFT JOIN orvex_pec.tipificacao_gado tg ON tg.id_tipificacao_gado = c.id_tipificacao_gado
          LEFT JOIN orvex_pec.tipificacao_gado tg2 ON tg2.id_tipificacao_gado = c.id_tipificacao_gado_b
         WHERE l.data = :DATA_ABATE AND )" +
                            LineOfLot("l") + R"( = :ID_LINHA_PRODUCAO) d)")

PA_STATEMENT(DayTotalsOfLot, [] {
  std::string text = DayTotals();
  const std::string line =
      "COALESCE((SELECT o3.id_linha_producao FROM orvex_pec.lote_abate l3"
      " JOIN orvex_pec.ordem_compra_gado o3 ON o3.id_ordem_compra_gado = l3.id_ordem_compra_gado"
      " JOIN orvex_ven.entidade e3 ON e3.id_entidade = o3.id_entidade_proprietario"
      " WHERE l3.id_lote_abate = :id_lote_abate AND EXISTS (" +
      LotHalves('1', "c.id_tipificacao_gado") + "\nUNION ALL\n" + LotHalves('2', "c.id_tipificacao_gado_b") + ")), 0)";
  for (size_t at = text.find(":ID_LINHA_PRODUCAO"); at != std::string::npos; at = text.find(":ID_LINHA_PRODUCAO", at + line.size()))
    text.replace(at, std::string(":ID_LINHA_PRODUCAO").size(), line);
  return text;
}())

PA_STATEMENT(LotByTyping, R"(SELECT tg.descricao AS "Tipificação", SUM(0.5) AS "Cabeças", SUM(h.peso) AS "Total",
       ROUND(SUM(h.peso) / SUM(0.5), 2) AS "Média"
  FROM ()" + HalvesByTyping('1', "c.id_tipificacao_gado", "r.data_pesagem_banda_a") +
                              "\nUNION ALL\n" + HalvesByTyping('2', "c.id_tipificacao_gado_b", "r.data_pesagem_banda_b") + R"() h
  JOIN orvex_pec.tipificacao_gado tg ON tg.id_tipificacao_gado = h.id_tipificacao
 GROUP BY tg.descricao
 ORDER BY tg.descricao)")

PA_STATEMENT(LotByClass, std::string(R"(SELECT cl.descricao AS "Classificação", SUM()") + kHeads +
                             R"() AS "Cabeças", SUM(c.peso1 + c.peso2) AS "Total",
       CASE WHEN SUM()" + kHeads +
                             R"() = 0 THEN 0 ELSE ROUND(SUM(c.peso1 + c.peso2) / SUM()" + kHeads + R"(), 2) END AS "Média"
  FROM orvex_pec.carcaca_pesagem c
  JOIN orvex_pec.classificacao_pesagem cl ON cl.id_classificacao_pesagem = c.id_classificacao_pesagem
 WHERE c.id_lote_abate = :id_lote_abate
 GROUP BY cl.descricao
 ORDER BY MIN(cl.peso_inicial), cl.descricao)")

// Averages per carcass row (not per head), then the lot's row, labelled in the operator's language.
PA_STATEMENT(LotAverages, std::string(R"(SELECT m.media, m.kg, m.arroba FROM (
SELECT 0 AS ordem, esp.descricao AS media,
       CASE WHEN COALESCE(SUM(c.peso1 + c.peso2), 0) = 0 THEN 0 ELSE ROUND(SUM(c.peso1 + c.peso2) / COUNT(*), 2) END AS kg,
       CASE WHEN COALESCE(SUM(c.peso1 + c.peso2), 0) = 0 THEN 0 ELSE ROUND(SUM(c.peso1 + c.peso2) / COUNT(*) / 15, 2) END AS arroba
  FROM orvex_pec.carcaca_pesagem c
  JOIN orvex_pec.especie_gado esp ON esp.id_especie_gado = c.id_especie_gado
 WHERE c.id_lote_abate = :id_lote_abate
 GROUP BY esp.descricao
UNION ALL
SELECT 1, CAST(:rotulo_media_geral AS VARCHAR),
       CASE WHEN COALESCE(SUM(c.peso1 + c.peso2), 0) = 0 THEN 0 ELSE ROUND(SUM(c.peso1 + c.peso2) / COUNT(*), 2) END,
       CASE WHEN COALESCE(SUM(c.peso1 + c.peso2), 0) = 0 THEN 0 ELSE ROUND(SUM(c.peso1 + c.peso2) / COUNT(*) / 15, 2) END
  FROM orvex_pec.carcaca_pesagem c
 WHERE c.id_lote_abate = :id_lote_abate
) m ORDER BY m.ordem, m.media)"))

PA_STATEMENT(LotAveragesBySex, std::string(R"(SELECT m.descricao, m.sexo, m.cabecas, m.kg,
       CASE WHEN m.cabecas = 0 THEN 0 ELSE ROUND(m.kg / m.cabecas, 2) END AS media_kg,
       CASE WHEN m.cabecas = 0 THEN 0 ELSE ROUND(m.kg / m.cabecas / 15, 2) END AS media_arroba
  FROM (SELECT 0 AS ordem, esp.descricao, esp.sexo, SUM()") +
                                   kHeads +
                                   R"() AS cabecas, SUM(c.peso1 + c.peso2) AS kg
          FROM orvex_pec.carcaca_pesagem c
          JOIN orvex_pec.especie_gado esp ON esp.id_especie_gado = c.id_especie_gado
         WHERE c.id_lote_abate = :id_lote_abate
         GROUP BY esp.descricao, esp.sexo
        UNION ALL
        SELECT 1, CAST(:rotulo_media_geral AS VARCHAR), NULL, SUM()" +
                                   kHeads +
                                   R"(), SUM(c.peso1 + c.peso2)
          FROM orvex_pec.carcaca_pesagem c
         WHERE c.id_lote_abate = :id_lote_abate) m
 ORDER BY m.ordem, m.descricao, m.sexo)")

// PERCENTUAL is a percentage with one decimal (32.4) on the nomenclature rows, beside 100 on the lot's row. The labels of the
// halves without a nomenclature and of the lot's row are the operator's language.
PA_STATEMENT(LotByNomenclature, std::string(R"(SELECT x.nomenclatura, x.quantidade, x.percentual FROM (
SELECT 0 AS ordem, n.nomenclatura, n.quantidade,
       CASE WHEN SUM(n.quantidade) OVER () = 0 THEN 0 ELSE ROUND(100 * n.quantidade / SUM(n.quantidade) OVER (), 1) END AS percentual
  FROM (SELECT COALESCE(na.nomenclatura, CAST(:rotulo_sem_linha AS VARCHAR)) AS nomenclatura, SUM()") +
                                    kHeads +
                                    R"() AS quantidade
          FROM orvex_pec.carcaca_pesagem c
          JOIN orvex_pec.registro_abate r ON r.id_carcaca_pesagem = c.id_carcaca_pesagem
          LEFT JOIN orvex_pec.nomenclatura_abate na ON na.id_nomenclatura_abate = r.id_nomenclatura_abate
         WHERE c.id_lote_abate = :id_lote_abate
         GROUP BY na.nomenclatura) n
UNION ALL
SELECT 1, CAST(:rotulo_total_lote AS VARCHAR), COALESCE(SUM()" +
                                    kHeads + R"(), 0), 100
  FROM orvex_pec.carcaca_pesagem c
 WHERE c.id_lote_abate = :id_lote_abate
) x ORDER BY x.ordem, x.nomenclatura)")

PA_STATEMENT(AllWeighingFactors, WeighingFactorsQuery(""))
PA_STATEMENT(ActiveWeighingFactors, WeighingFactorsQuery(" AND ativo = 1 AND habilita_processo = 1"))
PA_STATEMENT(LinkHalfA, LinkHalf('a'))
PA_STATEMENT(LinkHalfB, LinkHalf('b'))

PA_STATEMENT(CarcassLinkOfDay, std::string(R"(SELECT 1 AS vinculado FROM orvex_pec.registro_abate
 WHERE id_carcaca_pesagem = :ID_CARCACA_PESAGEM AND data_abate = :DATA_ABATE)"))

PA_STATEMENT(WeighedHalfOfCarcassA, WeighedHalfOfCarcass('a'))
PA_STATEMENT(WeighedHalfOfCarcassB, WeighedHalfOfCarcass('b'))

PA_STATEMENT(InsertWeighingToken, std::string(R"(INSERT INTO orvex_pec.carcaca_pesagem_token
  (token, id_registro_abate, banda, id_carcaca_pesagem, peso, nome_terminal)
  VALUES (:token, :ID_REGISTRO_ABATE, :banda, :ID_CARCACA_PESAGEM, :peso, :NOME_TERMINAL))"))
// Another terminal's most recent recording of the last seconds on the station's queue. Both stations'
// queues hold the animal: the other's may be every line, the station's only its own.
PA_STATEMENT(OtherTerminalOnQueue, R"(SELECT t.nome_terminal
  FROM orvex_pec.carcaca_pesagem_token t
  JOIN orvex_pec.registro_abate r ON r.id_registro_abate = t.id_registro_abate
  JOIN orvex_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate
  JOIN orvex_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
 WHERE t.data_registro >= )" + db::CurrentDialect().ServerNow() +
                                       " - INTERVAL '30 seconds' AND t.nome_terminal <> :nome_terminal"
                                       " AND o.codigo_empresa = :codigo_empresa" +
                                       kOnLine + "\n ORDER BY t.data_registro DESC LIMIT 1")
PA_STATEMENT(WeighingOfToken, std::string("SELECT id_carcaca_pesagem FROM orvex_pec.carcaca_pesagem_token WHERE token = :token"))
PA_STATEMENT(AnimalHalves,
             std::string(R"(SELECT id_carcaca_pesagem, data_pesagem_banda_a, data_pesagem_banda_b, sequencia_abate, id_lote_abate
  FROM orvex_pec.registro_abate WHERE id_registro_abate = :ID_REGISTRO_ABATE)"))
PA_STATEMENT(RecordedTokens,
             std::string("SELECT token FROM orvex_pec.carcaca_pesagem_token WHERE token = ANY (CAST(:tokens AS varchar[]))"))

PA_STATEMENT(DeleteCarcass, std::string("DELETE FROM orvex_pec.carcaca_pesagem WHERE id_carcaca_pesagem = :ID_CARCACA_PESAGEM"))
PA_STATEMENT(UnlinkHalfA, UnlinkHalf('a'))
PA_STATEMENT(UnlinkHalfB, UnlinkHalf('b'))
PA_STATEMENT(ClearWeightOfHalfA, ClearWeightOfHalf('1'))
PA_STATEMENT(ClearWeightOfHalfB, ClearWeightOfHalf('2'))

PA_STATEMENT(CurrentAccountOfCarcass, std::string(R"(SELECT sequencial_conta_corrente FROM orvex_ven.conta_corrente_produto
 WHERE id_carcaca_pesagem = :id_carcaca_pesagem
 ORDER BY sequencial_conta_corrente)"))

PA_STATEMENT(DeleteCurrentAccountEntry, std::string(R"(DELETE FROM orvex_ven.conta_corrente_produto
 WHERE sequencial_conta_corrente = :sequencial_conta_corrente
   AND NOT EXISTS (SELECT 1 FROM orvex_pec.carcaca_pesagem WHERE sequencial_conta_corrente1 = :sequencial_conta_corrente)
   AND NOT EXISTS (SELECT 1 FROM orvex_pec.carcaca_pesagem WHERE sequencial_conta_corrente2 = :sequencial_conta_corrente))"))

}  // namespace station::sql
