#pragma once
// The carcass label printer: turns a label request into printer output for template layouts
// (through U_EtiquetaZPL) and column layouts (one SQL statement that formats every field of every
// line, written to a print file and copied to the port), and prints a badge's labels on up to two
// printers, each receiving the pieces configured for it.
#include <string>
#include <vector>

#include "labels/U_EtiquetaZPL.h"

namespace db {
class DataSet;
}

struct TLayoutEtq {
  int Layout = 0;
  std::string Porta;
  std::string Pecas;  // comma-separated piece codes, matched against the layout query's ORIGEM
  bool Dianteiro = false;
  bool Traseiro = false;
  bool PontaAgulha = false;
};
using TALayoutEtq = std::vector<TLayoutEtq>;

// One field of a column layout as an SQL select expression, or empty when the field's column has a
// kind labels do not print. `campo` is positioned on a row of the field query, `dados` is the opened
// data query. Sets `impressaoDll` for a field holding Unicode text.
std::string MontarExpressaoCampo(const db::DataSet& campo, const db::DataSet& dados, bool& impressaoDll);

// Copies a print file to a printer port: its lines joined without separators, then one line break.
// Returns 1; raises the printer errors ("Problemas ao abrir conexão com a porta ...").
int EnviarArquivoImpressora(const std::string& Arquivo, const std::string& Porta);

// Flags the slaughter records of the request's badge as printed (or as second copy).
void RegistrarImpressao(const TEtiqueta& etiqueta);

class TImprimeEtqClass {
 public:
  // create: Config holds two empty entries; the database name is kept for imprimirEtiquetas.
  explicit TImprimeEtqClass(const std::string& sDatabaseEtiquetas);

  // Prints the labels of one request. True when label text reached the printer without error. A
  // missing layout ends with ui::Abort after its warning; printer-port errors of the print file
  // and registration errors propagate.
  bool imprimirEtiqueta(const TEtiqueta& etiqueta);
  // Prints layout IDLayout for a badge and half on the printers of Config: every entry with a
  // port when pPorta is empty, else the entry whose port is pPorta.
  void imprimirEtiquetas(const std::string& pCodigoBarras, bool pUltima, int pSegundaVia, const std::string& pPorta, int16_t pbanda);

  int IDLayout() const { return FIDLayout; }
  void SetIDLayout(int v) { FIDLayout = v; }
  const db::Date& DataAbate() const { return FDataAbate; }
  void SetDataAbate(const db::Date& v) { FDataAbate = v; }
  int QtdeEtiqueta() const { return FQtdeEtiqueta; }
  void SetQtdeEtiqueta(int v) { FQtdeEtiqueta = v; }
  TALayoutEtq& Config() { return FConfig; }
  void SetConfig(TALayoutEtq v) { FConfig = std::move(v); }
  bool ExecLayoutImpressaoDataUtilizacao() const { return FExecLayoutImpressaoDataUtilizacao; }
  void SetExecLayoutImpressaoDataUtilizacao(bool v) { FExecLayoutImpressaoDataUtilizacao = v; }
  bool ExecRegistraImpressao() const { return FExecRegistraImpressao; }
  void SetExecRegistraImpressao(bool v) { FExecRegistraImpressao = v; }
  bool ImpressaoSimultanea() const { return FImpressaoSimultanea; }
  void SetImpressaoSimultanea(bool v) { FImpressaoSimultanea = v; }

 private:
  bool ImprimirLayoutTemplate(const TEtiqueta& etiqueta, const db::DataSet& cabecalho);
  bool ImprimirLayoutColunas(const TEtiqueta& etiqueta, const db::DataSet& cabecalho);
  // Closing steps of a column layout, also after a reported failure: layout use, registration,
  // copy of the print file to the port (its failure propagates once the file is deleted).
  bool Encerrar(const TEtiqueta& etiqueta, const std::string& arquivo, bool unicode);

  int FIDLayout = 0;
  db::Date FDataAbate;
  int FQtdeEtiqueta = 0;
  TALayoutEtq FConfig;
  bool FExecLayoutImpressaoDataUtilizacao = false;
  bool FExecRegistraImpressao = false;
  bool FImpressaoSimultanea = false;
  std::string FDataBaseImpressaoEtiqueta;
  bool Impressaodll = false;
};
