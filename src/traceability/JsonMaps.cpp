/*
 * Constant tables that pair a dataset column with the JSON member it fills and the kind of its
 * value, in that order within an entry. There is no logic beyond building the tables at load time,
 * and one is derived from another, so their order of definition matters. The same column can go
 * out under another member or kind in a different table, so check an entry before copying it
 * across.
 */
#include "traceability/JsonMaps.h"

namespace traceability {
namespace {

using enum JsonFieldKind;

// Takes the map by value, so the entry is appended to a copy and the constant passed in keeps its
// own entries.
JsonMap With(JsonMap map, const JsonMapping& extra) {
  map.push_back(extra);
  return map;
}

}  // namespace

const JsonMap kWeightUpdateMap{
    {"DATA_ABATE", "in_dt_abate", Date},
    {"SEQUENCIA", "in_nr_sequencial", Integer},
    {"CARCACA", "in_nr_banda", Integer},
    {"PESO", "in_peso", Numeric},
};

// Reads kWeightUpdateMap during initialisation, which works because that map is defined earlier in
// the same file; placed above it, this would copy a map not yet constructed. The result has five
// entries: the four of the weight update, then the lot.
const JsonMap kResgateWeightUpdateMap = With(kWeightUpdateMap, {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", String});

// The same entries as kResgateWeightUpdateMap without PESO, as a cancel carries no weight.
const JsonMap kWeightCancelMap{
    {"DATA_ABATE", "in_dt_abate", Date},
    {"SEQUENCIA", "in_nr_sequencial", Integer},
    {"CARCACA", "in_nr_banda", Integer},
    {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", String},
};

const JsonMap kBarcodeRequestMap{
    {"dt_abate", "in_dt_abate", Date},
    {"nr_sequencial", "in_nr_sequencial", Integer},
    {"nr_lote_abate", "in_nr_lote_abate", String},
    {"nr_lado", "in_nr_lado", Integer},
};

// Members here start with v_ instead of in_, so these entries can't be shared with the other maps.
const JsonMap kSlaughterCorrelationMap{
    {"data_abate", "v_dt_abate", Date},
    {"st_forn_cpf_cnpj", "v_forn_cpf_cnpj", String},
    {"st_forn_ie", "v_forn_ie", String},
    {"forn_nfs", "v_forn_nfes", String},
    {"nr_lote_abate", "v_nr_lote_abate", String},
    {"nr_sequencial", "v_nr_sequencial", Integer},
    {"nr_sequencial_final", "v_nr_sequencial_final", Integer},
    {"id_escala_abate", "v_nr_escala_abate", Integer},
};

// The kind doesn't follow from the column's prefix: id_destino_mercado is Numeric beside the
// Integer id_destino_abate, and id_empresa_abate is String.
const JsonMap kSlaughterClassificationMap{
    {"id_acabamento", "in_id_acabamento", Integer},
    {"id_conformacao", "in_id_conformacao", Integer},
    {"id_contusao", "in_flag_contusao", Integer},
    {"data_abate", "in_dt_abate", Date},
    {"id_destino_abate", "in_id_destino_abate", Integer},
    {"id_destino_mercado", "in_id_destino_mercado", Numeric},
    {"st_genero_animal", "in_st_genero_animal", String},
    {"st_forn_cpf_cnpj", "in_st_forn_cpf_cnpj", String},
    {"id_escala_abate", "in_nr_escala_abate", Integer},
    {"id_empresa_abate", "in_id_empresa_abate", String},
    {"st_forn_ie", "in_st_forn_ie", String},
    {"id_status_integracao", "in_id_status_integracao", Integer},
    {"nr_banda", "in_nr_banda", Integer},
    {"id_maturidade", "in_id_maturidade", Integer},
    {"nr_lote_abate", "in_nr_lote_abate", String},
    {"id_raca", "in_id_raca", Integer},
    {"nr_sequencial", "in_nr_sequencial", Integer},
    {"nr_sequencial_final", "in_nr_sequencial_final", Integer},
    {"st_sisbov", "in_st_sisbov", String},
    {"st_chip", "in_st_chip", String},
    {"peso", "in_peso", Numeric},
    {"in_dif", "in_dif", String},
    {"cod_barra_ind", "in_cod_barra_ind", String},
};

const JsonMap kScheduleInvoiceMap{
    {"CHAVE_ACESSO", "chave", String},
    {"NUMERO_NOTA_FISCAL_PRODUTOR", "numero", String},
    {"SERIE", "serie", String},
};

// SEQUENCIA fills nr_escala_abate as String here, whereas in the weight maps it fills
// in_nr_sequencial as Integer; the lot's first sequence comes from SEQUENCIA_INICIAL_LOTE. Five
// members have the column " "; putting a real column name there is what would make them carry
// data.
const JsonMap kSlaughterScheduleMap{
    {"NUMERO_ORDEM_PRODUCAO", "nr_op", String},
    {"DATA_ABATE", "dt_abate", Date},
    {"CNPJ_FRIGORIFICO", "cnpj_emp_destino", String},
    {"PROPRIEDADE_RURAL", "faz_nome", String},
    {"NUMERO_CAR", "faz_num_car", String},
    {"INCRA", "faz_num_incra", String},
    {" ", "faz_num_lar_lau", String},
    {" ", "faz_num_licenca_ambiental", String},
    {" ", "faz_num_licenca_operacao", String},
    {"NIRF", "faz_num_nirf", String},
    {" ", "faz_num_sisbov", String},
    {"PROPRIEDADE_ENDERECO", "faz_endereco", String},
    {"PROPRIEDADE_CIDADE", "faz_cidade", String},
    {"PROPRIEDADE_ESTADO", "faz_estado", String},
    {"PROPRIEDADE_CEP", "faz_cep", String},
    {"ID_LOTE_ECOTRACE", "nr_lote_abate", String},
    {"SEQUENCIA", "nr_escala_abate", String},
    {"SEQUENCIA_INICIAL_LOTE", "nr_seq_abate", String},
    {"CURRAIS", "nr_currais", String},
    {"SIGLA", "mercado", String},
    {"QUANTIDADE", "qtde", Integer},
    {"ESPECIE", "tipo_animal", String},
    {"GTAS", "gtas", String},
    {"NOME_PRODUTOR", "prod_nome_razaosocial", String},
    {"CNPJ_PROPRIEDADE", "prod_cpf_cnpj", String},
    {"INSCRICAO_PRODUTOR", "prod_num_ie", String},
    {"NUMERO_RG", "prod_rg", String},
    {"RG_ORGAO_EMISSOR", "prod_rg_orgaoemissor", String},
    {"DATA_NASCIMENTO_FORNECEDOR", "prod_dt_nascimento", Date},
    {"ENDERECO", "prod_endereco", String},
    {"CIDADE", "prod_cidade", String},
    {"UF", "prod_estado", String},
    {"CEP", "prod_cep", String},
    {"E_MAIL", "prod_email", String},
    {" ", "dt_alteracao_escala", Date},
    {"NUMERO_MONITORAMENTO_TAC", "id_monitoramento", String},
};

}  // namespace traceability
