/*
 * Runs a carcass weighing station. Scale texts arrive by serial port or socket, pass through the
 * objBalanca parser and reach ProcessaLeitura, which deducts the factor and tare, shows the weight
 * and, once it is stable, has GravaPesagem record it for the first half in the queue.
 * pausa_leitura gates incoming texts, lendo_ says whether the operator has started the reading,
 * and Nova_Pesagem allows one recording per load. FormCreate must run before FormShow, which uses
 * the parser it creates. A timer refreshes the queue between weighings, and btnEstornarClick
 * undoes the last weighing.
 */
#include "station/U_PesagemAbateNovo.h"

#include <QString>
#include <QThread>
#include <cmath>

#include "session/GlobalRoutines.h"
#include "platform/Log.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionHandler.h"
#include "station/ArredondaPeso.h"
#include "station/FormataNumero.h"
#include "station/U_PesagemAbateNovoSQL.h"

namespace sql = station::sql;

namespace {

constexpr const char* kDataBase = "Data_Base";
// In milliseconds: the queue is refreshed every 20 seconds while the reading is on.
constexpr int kIntervaloTimer = 20000;
// How many non-blank serial texts are dropped after a recording. vIgnorarInteracoesBufferBalanca
// counts them and is set back to 0 by GravaPesagem.
constexpr int kTextosIgnorados = 5;
// How many of the newest texts go into the log row of one weighing.
constexpr size_t kMaximoTextosLog = 50;
// Cap on the texts held in memory. It must stay well above kMaximoTextosLog, because reaching it
// drops half of them at once.
constexpr size_t kMaximoTextosGuardados = 1000;

// The recording was abandoned after its own message (the platform's silent abort).
struct Abandono : std::runtime_error {
  // A std::runtime_error, so the catch in GravaPesagem takes it along with the other failures and
  // ends in FalhaGravacao.
  Abandono() : std::runtime_error("Operation aborted") {}
};

// Strips white space at both ends; used to recognise frames that hold nothing but blanks or line
// ends.
std::string Trim(const std::string& s) { return QString::fromStdString(s).trimmed().toStdString(); }

}  // namespace

// The queries receive their connection name and SQL here and are opened later by the methods that
// need them. The timer receives its interval but does not run until FormCreate starts it.
TF_PesagemAbateNovo::TF_PesagemAbateNovo(station::TPesagemAbateView& view, QObject* parent)
    : QObject(parent),
      Q_ProxRegistroAbate(kDataBase, sql::Q_ProxRegistroAbate()),
      Q_LoteAbate(kDataBase, sql::Q_LoteAbate()),
      Q_GravaPesagem(kDataBase, sql::Q_GravaPesagem()),
      Q_TotalCarcaca(kDataBase, sql::Q_TotalCarcaca()),
      Q_ClassifPeso(kDataBase, sql::Q_ClassifPeso()),
      Q_UltimoPeso(kDataBase, sql::Q_UltimoPeso()),
      Q_GridPrincipal(kDataBase, sql::Q_GridPrincipal()),
      Q_Cabecalho(kDataBase, sql::Q_Cabecalho()),
      Q_Parametro(kDataBase, sql::Q_Parametro()),
      Q_Parametro_Balanca(kDataBase, sql::Q_Parametro_Balanca()),
      qryTaraGrupoEspecie(kDataBase, sql::qryTaraGrupoEspecie()),
      Q_TestaMetodo(kDataBase, sql::Q_TestaMetodo()),
      Q_TotalLote(kDataBase, sql::Q_TotalLote()),
      Q_TotalDia(kDataBase, sql::Q_TotalDia()),
      Q_Tipificacao(kDataBase, sql::Q_Tipificacao()),
      Q_Classificacao(kDataBase, sql::Q_Classificacao()),
      Q_Media(kDataBase, sql::Q_Media()),
      Q_MediaSexo(kDataBase, sql::Q_MediaSexo()),
      Q_Nomenclatura(kDataBase, sql::Q_Nomenclatura()),
      view_(view) {
  TimerProximaSequencia.setInterval(kIntervaloTimer);
  connect(&ComPort, &serial::SerialPort::RxChar, this, ui::Guarded([this](int) { ComPortRxChar(); }));
  connect(&ssClientBalanca, &serial::ClientSocket::Read, this, ui::Guarded([this] { ssClientBalancaRead(); }));
  connect(&ssClientBalanca, &serial::ClientSocket::Error, this, [this](int* codigo) { ssClientBalancaError(codigo); });
  connect(&TimerProximaSequencia, &QTimer::timeout, this, ui::Guarded([this] { TimerProximaSequenciaTimer(); }));
}

// The port and the polling object are shut down before the rest is released, since the poller was
// given a reference to ComPort and must not outlive it.
TF_PesagemAbateNovo::~TF_PesagemAbateNovo() {
  FormCloseQuery();
  FormDestroy();
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TF_PesagemAbateNovo::FormCreate() {
  // Texts are ignored from the start; btnIniciarPesagemClick lifts the pause.
  pausa_leitura = true;
  vCodigoEmpresa = session::CurrentEmpresa();
  Q_Parametro.Bind("codigo_empresa", vCodigoEmpresa).Open();
  // Any value but 0 refuses the station. There is no return after the request to close, so the
  // set-up below still runs and the later methods find their objects.
  if (Q_Parametro.FieldByName("modo_classificacao_final").AsInteger() != 0) {
    ui::Current().Message("Operação não permitida! É necessário informar modo de classificação antes do abate!", ui::Icon::Error,
                          ui::Buttons::Ok);
    view_.Fechar();
  }
  stringbalanca.clear();
  stringbalancaLog.clear();
  AjustaSeparadores();
  objBalanca = std::make_unique<TBalanca>();
  // Starts at the limit, so the first texts after opening are weighed at once; the skipping
  // applies after a recording.
  vIgnorarInteracoesBufferBalanca = kTextosIgnorados;
  ConfiguraPaineisResumo();
  IniciaRastreabilidade();
  vImpressaoEtq = std::make_unique<TImprimeEtqClass>(kDataBase);
  TimerProximaSequencia.start();
}

void TF_PesagemAbateNovo::FormShow() {
  vConfirmouPesagem = false;
  ExibeMensagem(false, "");
  // The upper-case name is the key for the scale row and the station parameters, and is stored as
  // NOME_TERMINAL in new carcass rows.
  vNomeTerminal = QString::fromStdString(session::WorkstationName()).toUpper().toStdString();
  // The slaughter day comes from the server's clock, not the workstation's. The queue, the weighed
  // grid, the lots, the day total and the reversal all filter by it.
  vDataAbate = session::ServerDateTime().date;
  Q_Parametro_Balanca.Bind("CODIGO_EMPRESA", vCodigoEmpresa).Bind("ESTACAO", vNomeTerminal).Open();
  if (Q_Parametro_Balanca.IsEmpty())
    ExibeMensagem(true, "Parâmetros do Terminal não encontrado para esssa estação (" + vNomeTerminal + ") e Empresa (" +
                            std::to_string(vCodigoEmpresa) + ")");
  parametroPeriferico = CarregarParametrizacaoEstacao(vCodigoEmpresa, vNomeTerminal);
  // The parser is configured for routine "G" alone; with another routine the red message stays and
  // objBalanca keeps its defaults.
  if (parametroPeriferico.TipoRotinaBalanca != "G")
    ExibeMensagem(true, "É Necessário parametrizar a estação de trabalho como balança genérica");
  else
    ConfiguraBalanca();
  // Must come before the factors are read: opening the queue opens the lot header, and
  // ParametrosPesagem takes the purchase agent from that header.
  AtualizaProximaCarcaca();
  // The five factors from one read of the weighing parameters (no row: all 0).
  const db::DataSet parametros = ParametrosPesagem();
  // Without a row tipo_fator becomes the text of 0, which matches none of K, P and A, so Deducao
  // takes nothing off.
  auto coluna = [&](const char* c) { return parametros.IsEmpty() ? db::Value(0) : parametros.FieldByName(c); };
  fator = static_cast<int>(coluna("Fator").AsInteger());
  tipo_fator = coluna("Tipo_Fator").AsString();
  k = coluna("k").AsFloat();
  fator_macho = coluna("fator_macho").AsFloat();
  fator_femea = coluna("fator_femea").AsFloat();
  ReabreGridPrincipal();
  if (ModoEtiquetasSimultaneas()) ConfiguraImpressaoEtiquetas();
}

// The serial port closes and the indicator polling ends (closing the form, stopping the reading).
void TF_PesagemAbateNovo::FormCloseQuery() {
  if (ComPort.Connected()) {
    ComPort.ClearBuffers();
    ComPort.Close();
  }
  // The poller has to have ended before it is deleted, hence the wait between Terminate and
  // delete. The pointer is cleared because this method runs again, for instance from the
  // destructor after PararLeitura.
  if (oTruTest) {
    oTruTest->Terminate();
    oTruTest->WaitFor();
    delete oTruTest;
    oTruTest = nullptr;
  }
}

void TF_PesagemAbateNovo::FormDestroy() {
  TimerProximaSequencia.stop();
  oLEcoTrace.reset();
  oFMXAutenticacao.reset();
  vImpressaoEtq.reset();
  db::Session::Default().Unregister(DBEcotrace);
}

void TF_PesagemAbateNovo::B_SairClick() {
  // Paused first, so a text that arrives while the window is closing is not weighed.
  pausa_leitura = true;
  view_.Fechar();
}

void TF_PesagemAbateNovo::AjustaSeparadores() {
  // Numbers are parsed and formatted here with "." decimals and "," grouping whatever the
  // desktop's locale (FormataNumero, db::Value): nothing process-wide to switch.
}

// Reads the weighing parameters of the purchase agent on the open lot header, or of entity 0 when
// no header has been opened yet.
db::DataSet TF_PesagemAbateNovo::ParametrosPesagem() {
  db::Query q(kDataBase, sql::ParametroPesagem());
  q.Bind("id_entidade", Q_Cabecalho.Active() ? Q_Cabecalho.FieldByName("id_entidade_acessor").AsInteger() : 0).Open();
  return q;
}

// One column of the same read, with 0 in place of a missing row. Each call queries again, so
// several factors are better taken from one ParametrosPesagem result.
db::Value TF_PesagemAbateNovo::ParametroPesagem(const std::string& coluna) {
  const db::DataSet q = ParametrosPesagem();
  return q.IsEmpty() ? db::Value(0) : q.FieldByName(coluna);
}

// Copies the workstation's parameters into the parser. Positions, lengths and counts are narrowed
// to 16 bits, so a configured value above 32767 would not survive the copy.
void TF_PesagemAbateNovo::ConfiguraBalanca() {
  const auto& p = parametroPeriferico;
  objBalanca->PosicaoCaracterEstabilizacao = static_cast<int16_t>(p.PosicoesInicioEstab);
  objBalanca->CaracterPesoEstavel = p.CaracterEstab;
  objBalanca->PosicaoInicioPeso = static_cast<int16_t>(p.PosicoesInicioPeso);
  objBalanca->TamanhoPeso = static_cast<int16_t>(p.TamanhoString);
  objBalanca->CasasDecimaisPeso = static_cast<int16_t>(p.NumeroDecimais);
  objBalanca->UtilizaEstabilizacaoBalanca = static_cast<int16_t>(p.UtilizaEstabilizacaoBalanca);
  objBalanca->QuantidadeVerificacoesPeso = static_cast<int16_t>(p.QuantidadeVerificacaoPeso);
  objBalanca->ProtocoloCapturaPeso = p.protocoloCapturaPeso;
  objBalanca->CaracterInicioString = p.CaracterInicio;
  objBalanca->TamanhoBuffer = static_cast<int16_t>(p.TamanhoBuffer);
  objBalanca->FormaEnvioPeso = static_cast<int16_t>(p.FormaEnvioPeso);
  objBalanca->PosicaoInicioIndicadorPesagem = static_cast<int16_t>(p.PosicaoInicioIndicadorPesagem);
  objBalanca->TamanhoIndicadorPesagem = static_cast<int16_t>(p.TamanhoIndicadorPesagem);
  // Protocol 2 asks the indicator for weights over ComPort instead of waiting for them. The null
  // check keeps a second poller from being started on the same port.
  if (objBalanca->ProtocoloCapturaPeso == 2 && !oTruTest)
    oTruTest = TTruTest::SolicitarPesagens(ComPort, static_cast<int16_t>(p.TempoEspera));
}

void TF_PesagemAbateNovo::ConfiguraPortaSerial(const db::DataSet& linha) {
  const int taxa = static_cast<int>(linha.FieldByName("Bits_Segundos").AsInteger());
  // A rate outside this list is not applied and the port keeps the one it has: 9600 is set, 9601
  // changes nothing.
  for (int t : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000})
    if (t == taxa) ComPort.SetBaudRate(taxa);
  const int dados = static_cast<int>(linha.FieldByName("Bits_Dados").AsInteger());
  // Values outside 5 to 8 are ignored in the same way.
  if (dados >= 5 && dados <= 8) ComPort.SetDataBits(dados);
  const double parada = linha.FieldByName("Bits_Parada").AsFloat();
  // Everything except 1 and 1.5 means two stop bits, an empty column included.
  ComPort.SetStopBits(parada == 1 ? serial::StopBits::One : parada == 1.5 ? serial::StopBits::OneAndHalf : serial::StopBits::Two);
  const std::string paridade = linha.FieldByName("Paridade").AsString();
  // The comparison is exact, accents included; a text that matches none of the four names gives
  // space parity.
  ComPort.SetParity(paridade == "Nenhum"  ? serial::Parity::None
                    : paridade == "Par"   ? serial::Parity::Even
                    : paridade == "Ímpar" ? serial::Parity::Odd
                    : paridade == "Marca" ? serial::Parity::Mark
                                          : serial::Parity::Space);
  const std::string fluxo = linha.FieldByName("Controle_Fluxo").AsString();
  // An unknown text leaves the flow control as it was, unlike parity, which falls through to a
  // default.
  if (fluxo == "Nenhum") ComPort.SetFlowControl(serial::FlowControl::None);
  if (fluxo == "Hardware") ComPort.SetFlowControl(serial::FlowControl::Hardware);
  if (fluxo == "Software") ComPort.SetFlowControl(serial::FlowControl::Software);
}

void TF_PesagemAbateNovo::AbrirBalanca() {
  // Every value but "S" means a network scale, which is closed, opened and waited for here; the
  // serial settings below are then not touched.
  if (parametroPeriferico.balancaComunicacao != "S") {
    FecharPortaPeriferico(&ssClientBalanca);
    AbrirPortaPeriferico(&ssClientBalanca, parametroPeriferico);
    AguardarConexaoBalanca(ssClientBalanca);
    AbrirPortaPeriferico(&ssClientBalanca, parametroPeriferico);
    return;
  }
  const std::string porta = Q_Parametro_Balanca.FieldByName("Porta").AsString();
  // A port that does not exist on this machine ends the attempt without a message.
  if (!PortaSerialExiste(porta)) return;
  // The port is closed before its name and settings change, and cleared after opening so that
  // characters left from earlier are not read as a weight. A failure is logged and not passed on,
  // so the caller continues.
  try {
    ComPort.Close();
    ComPort.SetPort(porta);
    ConfiguraPortaSerial(Q_Parametro_Balanca);
    ComPort.Open();
    ComPort.ClearBuffers();
  } catch (const std::exception& e) {
    qCWarning(lcScale) << "serial port" << porta.c_str() << "not opened:" << e.what();
  }
}

// ---------------------------------------------------------------------------------------------
// Arrival of scale texts

void TF_PesagemAbateNovo::ComPortRxChar() {
  // Up to 50 characters at a time, until the port has nothing more waiting.
  // Every complete frame is taken, not one per event: frames that arrive together are not left
  // waiting in the parser until the scale sends again.
  for (std::string lido = ComPort.Read(50); !lido.empty(); lido = ComPort.Read(50)) {
    // The first call feeds the new characters to the parser; the calls with an empty text take out
    // further frames already complete, until none is left.
    for (std::string texto = objBalanca->geraStringLeitura(lido); !texto.empty(); texto = objBalanca->geraStringLeitura({})) {
      // While paused, frames are still taken out of the parser and thrown away, so no old weight
      // waits there for the reading to resume. Blank frames do not count towards the skipped ones.
      if (Trim(texto).empty() || pausa_leitura) continue;
      // With the counter at 0 after a recording, five texts raise it to 5 and are dropped; the
      // sixth finds 5 > 4 and is handled.
      if (vIgnorarInteracoesBufferBalanca > kTextosIgnorados - 1)
        TrataLeitura(texto);
      else
        ++vIgnorarInteracoesBufferBalanca;
    }
  }
}

// The socket counterpart of ComPortRxChar. It does not skip texts after a recording, and while
// paused it returns before taking anything from the socket.
void TF_PesagemAbateNovo::ssClientBalancaRead() {
  if (pausa_leitura) return;
  const std::string recebido = ssClientBalanca.ReceiveText();
  qCDebug(lcScale) << "socket received" << recebido.size() << "bytes";
  // The pause is tested again for each frame, because handling one may record a weight, fail and
  // stop the reading.
  for (std::string texto = objBalanca->geraStringLeitura(recebido); !texto.empty() && !pausa_leitura;
       texto = objBalanca->geraStringLeitura({}))
    TrataLeitura(texto);
}

// Clears the code the socket passed by pointer and does nothing more; the reading is not stopped
// and the operator sees no message.
void TF_PesagemAbateNovo::ssClientBalancaError(int* codigo) { *codigo = 0; }

void TF_PesagemAbateNovo::TrataLeitura(const std::string& texto) {
  qCDebug(lcScale).noquote() << "scale text" << QString::fromStdString(texto).toHtmlEscaped() << (pausa_leitura ? "(paused)" : "");
  if (pausa_leitura) return;
  // Stored before it is processed: if this very text triggers the recording, it has to be in the
  // log written with it.
  GuardaLeitura(texto);
  AjustaSeparadores();
  ProcessaLeitura(texto);
  view_.Repinta();
}

void TF_PesagemAbateNovo::GuardaLeitura(const std::string& texto) {
  // A station reading all day without recording would grow these without end; the log keeps the
  // newest texts only, so older ones can go.
  auto guarda = [](std::vector<std::string>& lista, const std::string& t) {
    // At 1000 texts the oldest 500 go, leaving 501 after the push. Dropping a block avoids
    // shifting the whole vector on every text.
    if (lista.size() >= kMaximoTextosGuardados) lista.erase(lista.begin(), lista.begin() + kMaximoTextosGuardados / 2);
    lista.push_back(t);
  };
  guarda(stringbalanca, texto);
  // Empty texts are left out of the list that GravaLogBalanca writes.
  if (!texto.empty()) guarda(stringbalancaLog, texto);
}

double TF_PesagemAbateNovo::ArredondaPeso(int decimais, int intervalo, double peso) const {
  return station::ArredondaPeso(decimais, intervalo, peso);
}

// Takes the configured factor off a gross weight. The three types exclude each other, and each
// applies under a limit that keeps a factor from eating up a small weight. As a side effect it
// sets fator_gravar, which GravaPesagem stores with the half, so it must have run for the weight
// being recorded.
double TF_PesagemAbateNovo::Deducao(double peso) {
  long double w = peso;
  // K is a fixed amount, taken off above three times its size. With fator 2, a weight of 100
  // becomes 98, while 6 stays 6 because it is not above 6.
  if (tipo_fator == "K" && w > 3.0L * fator) {
    w -= fator;
    fator_gravar = fator;
  }
  // P is a percentage scaled by k: weight 100, fator 2 and k 0.5 take off 1 and leave 99. For a
  // positive weight the condition amounts to a fator below 33.3, whatever the weight.
  if (tipo_fator == "P" && w > w * (fator / 100.0L) * 3) {
    w -= w * (fator * static_cast<long double>(k) / 100);
    fator_gravar = fator;
  }
  // A is a percentage by sex, every value but "M" using the female factor. The limit is still
  // tested with the general fator, not with the one taken off.
  if (tipo_fator == "A" && w > (fator / 100.0L) * w * 3) {
    const double p = LinhaFila().FieldByName("sexo").AsString() == "M" ? fator_macho : fator_femea;
    // The deduction itself is rounded to two decimals: 1.5 percent of 101.3 is 1.5195, so 1.52
    // goes and 99.78 remains. Halves go to even under the default rounding mode, which nearbyint
    // follows.
    const long double d = std::nearbyint(static_cast<long double>(p) / 100 * w * 100) / 100;  // halves to even
    w -= d;
    fator_gravar = p;
  }
  return static_cast<double>(w);
}

void TF_PesagemAbateNovo::ProcessaLeitura(const std::string& texto) {
  try {
    // Blocks the calling thread for the configured time, so the wait delays the handling of
    // further texts too.
    if (parametroPeriferico.TempoEspera > 0) QThread::msleep(static_cast<unsigned long>(parametroPeriferico.TempoEspera));
    objBalanca->processarString(texto);
    // The text did not yield a weight; the display and the pending state stay as they were.
    if (!objBalanca->StringProcessada()) return;
    const double g = static_cast<double>(objBalanca->Peso());
    const int decimais = parametroPeriferico.NumeroDecimais, intervalo = parametroPeriferico.IntervaloPeso;
    double v = g;
    // The deduction comes before the rounding to the scale's interval. Zero and negative weights
    // are shown as they came.
    if (g > 0) v = ArredondaPeso(decimais, intervalo, Deducao(v));
    lblTara = "-" + station::FormataNumero(vTara, "0.0");
    // When the gross is below the tare, the weight is shown without subtracting it, so a nearly
    // empty scale does not show a negative net. With gross 100, 98 after deduction and tare 2, it
    // shows 96.
    lblPesoLiquido = station::FormataNumero(g - vTara < 0 ? v : v - vTara, "0000.0");
    view_.ExibePeso(lblPesoLiquido, lblTara);
    view_.Repinta();

    // A gross below the minimum means the scale was unloaded, and this arms the next recording.
    // Without it a half left hanging would be recorded again with every stable text.
    if (g < PesoMinimo) {
      view_.ExibeCorPeso(station::CorPeso::Amarelo);
      ExibeMensagem(false, "Aguardando Pesagem..");
      Nova_Pesagem = true;
    } else if (objBalanca->PesoEstavel()) {
      view_.ExibeCorPeso(station::CorPeso::Verde);
    } else {
      view_.ExibeCorPeso(station::CorPeso::Vermelho);
      // Unstable and not armed means the half already recorded is still on the scale, so the text
      // says waiting instead of stabilising.
      ExibeMensagem(false, Nova_Pesagem ? "Estabilizando Peso.." : "Aguardando Pesagem..");
    }
    view_.Repinta();

    if (objBalanca->PesoEstavel()) {
      if (g <= 0) {
        Peso_Gravar = 0;
      } else {
        // The tare comes off after the rounding. The result is rounded to four decimals to remove
        // the residue of binary subtraction, and it is 0 unless a load is pending and the net is
        // positive.
        const double n = ArredondaPeso(decimais, intervalo, Deducao(g)) - vTara;
        Peso_Gravar = Nova_Pesagem && n > 0 ? std::round(n * 10000) / 10000 : 0;
      }
    }

    // Here the net weight has to exceed the minimum, whereas the arming above compares the gross.
    // Stability is asked for again because Peso_Gravar keeps its value through unstable texts.
    if (Peso_Gravar > PesoMinimo && Nova_Pesagem && objBalanca->PesoEstavel()) {
      // Disarmed before the recording starts, so later texts of the same load cannot start a
      // second one.
      Nova_Pesagem = false;
      lblPesoLiquido = station::FormataNumero(Peso_Gravar, "0000.0");
      view_.ExibePeso(lblPesoLiquido, lblTara);
      ExibeMensagem(false, "Confirmando Pesagem..");
      // The queue is read again right before recording, as another station may have taken the half
      // that was first; the weight then goes to the current first row.
      AtualizaProximaCarcaca();
      CarregaFatoresTara();
      // Holds back texts while the recording runs. GravaPesagem may return early with the pause
      // still set, which is why the state is derived from lendo_ afterwards.
      pausa_leitura = true;
      GravaPesagem();
      pausa_leitura = !lendo_;  // a failed recording stopped the reading and keeps it stopped
    }
  } catch (const std::exception& e) {
    ui::Current().Message(std::string("Erro na Rotina de Pesagem Genérica. Erro:") + e.what(), ui::Icon::Error, ui::Buttons::Ok);
  }
}

// ---------------------------------------------------------------------------------------------
// Queue, factors and tare

void TF_PesagemAbateNovo::CarregaFatoresTara() {
  // The five factors are taken together or not at all: a missing row or one null column goes to
  // the catch, which replaces the whole set.
  try {
    db::Query q(kDataBase, sql::FatoresPesagem());
    q.Bind("id_entidade", Q_Cabecalho.Active() ? Q_Cabecalho.FieldByName("id_entidade_acessor").AsInteger() : 0).Open();
    if (q.Eof()) throw std::runtime_error("sem fatores");
    for (const char* c : {"tipo_fator", "fator", "k", "fator_macho", "fator_femea"})
      if (q.FieldByName(c).IsNull()) throw std::runtime_error("fator nulo");
    tipo_fator = q.FieldByName("tipo_fator").AsString();
    fator = static_cast<int>(q.FieldByName("fator").AsInteger());
    k = q.FieldByName("k").AsFloat();
    fator_macho = q.FieldByName("fator_macho").AsFloat();
    fator_femea = q.FieldByName("fator_femea").AsFloat();
  } catch (const std::exception&) {
    // Type K with factor 0 is the neutral choice: Deducao subtracts 0 and records 0 as the factor.
    tipo_fator = "K";
    fator = 0;
    k = fator_macho = fator_femea = 0;
  }
  // With the queue empty, the species group comes from the selected row of the weighed grid.
  const db::Value grupo =
      Q_ProxRegistroAbate.IsEmpty() ? CampoGridPrincipal("id_grupo_especie") : LinhaFila().FieldByName("id_grupo_especie");
  qryTaraGrupoEspecie.Bind("id_grupo_especie", grupo).Bind("codigo_empresa", vCodigoEmpresa).Open();
  // The tare of the species group wins; the company's general tare serves when the group has none.
  vTara = qryTaraGrupoEspecie.IsEmpty() ? Q_Parametro.FieldByName("tara_pesagem_carcaca").AsFloat()
                                        : qryTaraGrupoEspecie.FieldByName("tara").AsFloat();
}

// Field of the selected weighed row, or null for an empty grid. The index is clamped because the
// grid may have fewer rows than when the row was clicked: index 7 in a grid of 5 reads row 4.
db::Value TF_PesagemAbateNovo::CampoGridPrincipal(const std::string& campo) const {
  if (Q_GridPrincipal.IsEmpty()) return {};
  const int linha = std::min(linhaGridPrincipal, Q_GridPrincipal.RecordCount() - 1);
  return Q_GridPrincipal.At(linha, campo);
}

// Null when no lot is current. GravaPesagem takes the lot of a new carcass row from here.
db::Value TF_PesagemAbateNovo::CampoLoteAtual(const std::string& campo) const {
  if (linhaLoteAbate < 0 || linhaLoteAbate >= Q_LoteAbate.RecordCount()) return {};
  return Q_LoteAbate.At(linhaLoteAbate, campo);
}

// Re-reads everything that depends on which half is next: queue, summary, header, current lot and
// minimum weight. The queue comes first, since the others are looked up from its first row.
void TF_PesagemAbateNovo::AtualizaProximaCarcaca() {
  Q_ProxRegistroAbate.Bind("data_abate", vDataAbate).Bind("codigo_empresa", vCodigoEmpresa).Open();
  view_.ExibeFila(Q_ProxRegistroAbate);
  Q_ProxRegistroAbateAfterOpen();

  Q_LoteAbate.Bind("DATA_ABATE", vDataAbate).Bind("codigo_empresa", vCodigoEmpresa).Open();
  const db::Value lote = Q_ProxRegistroAbate.IsEmpty() ? db::Value() : LinhaFila().FieldByName("id_lote_abate");
  linhaLoteAbate = -1;
  // Returns the row of the lot with this key, or -1; a null key ends the loop before the first
  // comparison.
  auto localiza = [this](const db::Value& id) {
    for (int i = 0; i < Q_LoteAbate.RecordCount() && !id.IsNull(); ++i)
      if (Q_LoteAbate.At(i, "ID_LOTE_ABATE").AsInteger() == id.AsInteger()) return i;
    return -1;
  };
  linhaLoteAbate = localiza(lote);
  // The queue's lot may be missing from the list or the queue may be empty; then the lot of the
  // selected weighed row is used.
  if (linhaLoteAbate < 0 && Q_GridPrincipal.Active()) linhaLoteAbate = localiza(CampoGridPrincipal("ID_LOTE_ABATE"));

  if (!Q_ProxRegistroAbate.IsEmpty()) {
    PesoMinimo = LinhaFila().FieldByName("peso_minimo").AsFloat();
  } else {
    ExibeMensagem(true, "Classificação não encontrada!");
    if (Q_GridPrincipal.Active() && !Q_GridPrincipal.IsEmpty()) PesoMinimo = CampoGridPrincipal("PESO_MINIMO").AsFloat();
  }
  // The minimum must not be 0: an empty scale reading 0 would not be below it, Nova_Pesagem would
  // never be set, and nothing would be recorded.
  if (PesoMinimo == 0) PesoMinimo = 10;
}

// ---------------------------------------------------------------------------------------------
// Recording

void TF_PesagemAbateNovo::RetomaTimerEGrid() {
  // Counterpart of the timer stop and grid suspension in GravaPesagem; the paths that leave after
  // the suspension must undo both, here or in FalhaGravacao.
  view_.SuspendeGridPesadas(false);
  TimerProximaSequencia.start();
}

// The selection returns to the first row, because the old index may now point at another weighing.
void TF_PesagemAbateNovo::ReabreGridPrincipal() {
  Q_GridPrincipal.Bind("DATA_ABATE", vDataAbate).Bind("CODIGO_EMPRESA", vCodigoEmpresa).Open();
  linhaGridPrincipal = 0;
  view_.ExibePesadas(Q_GridPrincipal);
}

// Refreshes what is on screen after a recording. Unlike AtualizaProximaCarcaca it leaves the lot
// list, the current lot and the minimum weight as they are.
void TF_PesagemAbateNovo::ReabreFilaEGrid() {
  Q_ProxRegistroAbate.Bind("data_abate", vDataAbate).Bind("codigo_empresa", vCodigoEmpresa).Open();
  view_.ExibeFila(Q_ProxRegistroAbate);
  Q_ProxRegistroAbateAfterOpen();
  ReabreGridPrincipal();
  view_.ExibeDestaque(vConfirmouPesagem);
}

// The carcass row and the animal's weighing time and link are one unit: either both are saved or
// neither, so a weighed half can never stay in the queue and be weighed into a second row.
bool TF_PesagemAbateNovo::GravaCarcacaEVinculo(bool nova, int64_t idAntigo, const std::string& banda, int64_t idRegistroAbate) {
  // Both statements must use the connection the transaction was opened on; a query opened by name
  // would not be tied to it here.
  db::Connection& c = db::Session::Default().Get(kDataBase);
  db::Transaction tx(c);
  db::Query grava(c, nova ? sql::Q_GravaPesagemInsert() : sql::Q_GravaPesagemUpdate());
  // Parameters take the columns of the same name, but for the three the select labels otherwise.
  const std::pair<const char*, const char*> rotulos[] = {
      {"CARCACA1", "Número Carcaça1"}, {"CARCACA2", "Número Carcaça2"}, {"PESO1", "Peso"}};
  // Binding by parameter name lets the insert and the update share this loop, though they may take
  // different parameters. A new parameter needs a column of the same name in Q_GravaPesagem or an
  // entry in rotulos.
  for (const std::string& p : grava.ParamNames()) {
    std::string campo = p;
    for (const auto& [param, rotulo] : rotulos)
      if (db::SameName(p, param)) campo = rotulo;
    // The old key is the one the queue row carried, not the key in the edited row.
    grava.Bind(p, db::SameName(p, "OLD_ID_CARCACA_PESAGEM") ? db::Value(idAntigo) : Q_GravaPesagem.FieldByName(campo));
  }
  grava.ExecSQL();
  db::Query vinculo(c, banda == "A" ? sql::GravaDataPesagemBandaA() : sql::GravaDataPesagemBandaB());
  vinculo.Bind("ID_CARCACA_PESAGEM", Q_GravaPesagem.FieldByName("ID_CARCACA_PESAGEM")).Bind("ID_REGISTRO_ABATE", idRegistroAbate).ExecSQL();
  // Anything but one updated animal means the half is no longer free. Throwing before Commit keeps
  // the carcass row from being saved without its link.
  if (vinculo.RowsAffected() != 1) throw db::Error("Atenção! Esta banda já foi pesada por outra estação de trabalho.");
  tx.Commit();
  return true;
}

// Records Peso_Gravar for the first half in the queue: it fills the carcass row in memory, finds
// the weight class, saves row and link together, then reports, logs and prints. The timer is
// stopped so that a refresh cannot change the first row midway, and each exit starts it again.
void TF_PesagemAbateNovo::GravaPesagem() {
  TimerProximaSequencia.stop();
  pausa_leitura = true;
  try {
    if (Q_ProxRegistroAbate.IsEmpty()) {
      ExibeMensagem(true, "Classificação não encontrada!");
      TimerProximaSequencia.start();
      return;
    }
    const int64_t s = LinhaFila().FieldByName("sequencia_abate").AsInteger();
    // A terminal marked for DIF weighing does not record here; it leaves before the grid is
    // suspended.
    if (parametroPeriferico.terminalDIF == 1) {
      ExibeMensagem(true, "Terminal Utilizado para pesagem DIF!");
      TimerProximaSequencia.start();
      return;
    }
    view_.SuspendeGridPesadas(true);

    // The carcass row, or a new one (values of the insert).
    const int64_t idExistente = LinhaFila().FieldByName("id_carcaca_pesagem").AsInteger();
    Q_GravaPesagem.Bind("ID_CARCACA_PESAGEM", LinhaFila().FieldByName("id_carcaca_pesagem")).Open();
    // No row yet means this is the animal's first weighed half; otherwise the second half is added
    // to the existing row.
    const bool nova = Q_GravaPesagem.IsEmpty();
    if (nova) {
      Q_GravaPesagem.Append();
      Q_GravaPesagem.SetField("ID_CARCACA_PESAGEM", session::NextSequenceValue("ORVEX_PEC.SQ_CARCACA_PESAGEM"));
      Q_GravaPesagem.SetField("ID_LOTE_ABATE", CampoLoteAtual("ID_LOTE_ABATE"));
      Q_GravaPesagem.SetField("IMPRESSO", 0);
      for (const char* c : {"ID_ESPECIE_GADO", "ID_IDADE", "ID_TIPIFICACAO_CARCACA"})
        Q_GravaPesagem.SetField(c, LinhaFila().FieldByName(c));
      Q_GravaPesagem.SetField("NOME_TERMINAL", vNomeTerminal);
      Q_GravaPesagem.SetField("TARA", vTara);
      // Zeroes both halves, so the one not yet weighed is stored as 0 and not as null.
      for (const char* c : {"Número Carcaça1", "Número Carcaça2", "Peso", "PESO2", "SEQUENCIA1", "SEQUENCIA2"})
        Q_GravaPesagem.SetField(c, 0);
      Q_GravaPesagem.SetField("LOCAL_PESAGEM_DIF", "B");
    }

    Q_TotalCarcaca.Bind("id_lote_abate", CampoLoteAtual("ID_LOTE_ABATE")).Open();
    // The new half takes the next number in the lot: with qtde 12 it becomes number 13.
    const int64_t q = Q_TotalCarcaca.FieldByName("qtde").AsInteger();

    const std::string banda = LinhaFila().FieldByName("banda").AsString();
    const bool a = banda == "A";
    // Half A and half B have their own columns in one row, and the other half's values are left
    // alone. Every value but "A" is treated as B.
    Q_GravaPesagem.SetField(a ? "Peso" : "PESO2", Peso_Gravar);
    // Despite their names, these columns receive the factor Deducao applied.
    Q_GravaPesagem.SetField(a ? "SEQUENCIA1" : "SEQUENCIA2", fator_gravar);
    Q_GravaPesagem.SetField(a ? "ID_ENDERECO_ALMOXARIFADO" : "ID_ENDERECO_ALMOXARIFADO_B",
                            LinhaFila().FieldByName("id_endereco_almoxarifado"));
    Q_GravaPesagem.SetField(a ? "ID_QUALIDADE_CARCACA" : "ID_QUALIDADE_CARCACA_B", LinhaFila().FieldByName("id_qualidade_carcaca"));
    Q_GravaPesagem.SetField(a ? "ID_TIPIFICACAO_GADO" : "ID_TIPIFICACAO_GADO_B", LinhaFila().FieldByName("id_tipificacao_gado"));
    Q_GravaPesagem.SetField(a ? "Número Carcaça1" : "Número Carcaça2", q + 1);

    const int64_t id = Q_GravaPesagem.FieldByName("ID_CARCACA_PESAGEM").AsInteger();
    // Adds this half to what the row already holds: 120 from the first half and 118 now give 238.
    const double total = Q_GravaPesagem.FieldByName("Total").AsFloat() + Peso_Gravar;
    Q_GravaPesagem.SetField("Total", total);

    double desconto = 0;
    const double perc = Q_Parametro.FieldByName("perc_desconto_acerto_preco").AsFloat();
    // The discount affects the class lookup, not the stored total: 2 percent of 240 is 4.8, so the
    // class is sought for 235.2 while 240 is saved.
    if (Q_Parametro.FieldByName("utiliza_desconto_default_preco").AsInteger() == 1 && perc > 0) desconto = perc * total / 100;
    Q_ClassifPeso.Bind("PESO_TOTAL", total - desconto)
        .Bind("ID_ESPECIE_GADO", LinhaFila().FieldByName("id_especie_gado"))
        .Bind("CODIGO_EMPRESA", vCodigoEmpresa)
        .Open();
    if (Q_ClassifPeso.IsEmpty()) {
      // Nothing has been written to the database so far, so abandoning here leaves no trace of the
      // half.
      ui::Current().Message("Classificação Pesagem não cadastrada para a empresa selecionada.", ui::Icon::Error, ui::Buttons::Ok);
      throw Abandono();
    }
    Q_GravaPesagem.SetField("ID_CLASSIFICACAO_PESAGEM", Q_ClassifPeso.FieldByName("id_classificacao_pesagem"));
    Q_GravaPesagem.SetField("PERCENTUAL_DESCONTO_PESO", Q_Parametro.FieldByName("perc_desconto_acerto_preco"));

    // ProcessaLeitura compared the weight with the minimum known before it refreshed the queue;
    // the half now first may belong to an animal with a higher one.
    if (Peso_Gravar > 0 && Peso_Gravar <= PesoMinimo) {
      TocaSomErro();
      throw std::runtime_error("Peso miníno inválido para está espécie!");
    }

    // Post: the row and the animal's link together; only then the service hears of the weight.
    GravaCarcacaEVinculo(nova, idExistente, banda, LinhaFila().FieldByName("id_registro_abate").AsInteger());
    CarregaFatoresTara();
    ExibeMensagem(false, "Peso Confirmado!");
    MensagemPesoRastreabilidade(a ? 1 : 2, Peso_Gravar, s);

    GravaLogBalanca(stringbalancaLog, 1, id);
    EtiquetasPesagem(id, banda, LinhaFila().FieldByName("cracha").AsString());

    db::Query vinculo(kDataBase, sql::VerificaVinculoRegistro());
    vinculo.Bind("ID_CARCACA_PESAGEM", id).Bind("DATA_ABATE", vDataAbate).Open();
    if (vinculo.IsEmpty()) {
      ui::Current().Message("Atenção! Problemas ao relacionar o peso com a sequencia do abate!", ui::Icon::Error, ui::Buttons::Ok);
      // Only a row this recording created goes; an existing row still holds the other half.
      if (nova) db::Query(kDataBase, sql::ExcluiCarcaca()).Bind("ID_CARCACA_PESAGEM", id).ExecSQL();
      RetomaTimerEGrid();
      return;
    }
    // The next half's log must start without the texts of this one.
    stringbalanca.clear();
    stringbalancaLog.clear();
    pausa_leitura = false;
    // Restarts the skipping of serial texts, as those sent right after a recording may still
    // concern this half.
    vIgnorarInteracoesBufferBalanca = 0;
    TocaSomOK();
    // Puts the highlight on the weighed grid; it has to be set before ReabreFilaEGrid reads it,
    // and the timer clears it later.
    vConfirmouPesagem = true;
    ReabreFilaEGrid();
    RetomaTimerEGrid();
    // Characters that gathered in the port during the recording would otherwise be read as the
    // next weight.
    if (ComPort.Connected()) ComPort.ClearBuffers();
    // With "I" the socket connection is closed and set up afresh after every recording.
    if (parametroPeriferico.balancaComunicacao == "I") AbrirBalanca();
  } catch (const std::exception& e) {
    FalhaGravacao(e.what());
  }
}

// Common end of a failed recording. It stops the reading, so the operator has to start it again
// after seeing the message, and it releases the grid and the timer that GravaPesagem held.
void TF_PesagemAbateNovo::FalhaGravacao(const std::string& texto) {
  qCWarning(lcStation).noquote() << "recording failed:" << QString::fromStdString(texto);
  ui::Current().Message("Atenção! Problemas ao registrar peso desta carcaça!\r" + texto, ui::Icon::Error, ui::Buttons::Ok);
  TocaSomErro();
  view_.SuspendeGridPesadas(false);
  if (lendo_) PararLeitura();
  TimerProximaSequencia.start();
}

// Writes the texts that led to a weight as one log row tied to the carcass.
void TF_PesagemAbateNovo::GravaLogBalanca(const std::vector<std::string>& lista, int banda, int64_t idCarcaca) {
  auto executa = [&](const std::string& texto) {
    const int64_t logId = session::NextSequenceValue("orvex_pec.sq_carcaca_pesagem_log_balanca");
    db::Query q(kDataBase, sql::Q_LogBalanca());
    q.Bind("p_log", texto).Bind("p_id_carcaca_pesagem_log_balanca", logId).Bind("p_id_carcaca_pesagem", idCarcaca).Bind("p_banda", banda);
    q.ExecSQL();
  };
  try {
    std::string texto;
    size_t n = 0;
    // Goes backwards from the newest text, so the log reads newest first, with at most 50 texts
    // separated by line breaks.
    for (auto it = lista.rbegin(); it != lista.rend() && n < kMaximoTextosLog; ++it, ++n) texto += (n ? "\r\n" : "") + *it;
    // With nothing to log no row is written, but a sequence number is still drawn.
    if (n > 0)
      executa(texto);
    else
      (void)session::NextSequenceValue("orvex_pec.sq_carcaca_pesagem_log_balanca");
  } catch (const std::exception& e) {
    // The error text is logged in place of the scale texts; if this write fails as well, the
    // exception reaches the caller.
    executa(e.what());
  }
}

void TF_PesagemAbateNovo::ExibeMensagem(bool erro, const std::string& texto) {
  if (!texto.empty()) qCDebug(lcStation).noquote() << (erro ? "status (red):" : "status:") << QString::fromStdString(texto);
  view_.ExibeMensagem(texto, erro);
  view_.Repinta();
}

// Errors of the beep are swallowed. GravaPesagem calls this after the weight is saved, and an
// exception there would be reported as a failed recording.
void TF_PesagemAbateNovo::TocaSomOK() {
  try {
    ui::Current().Beep();
  } catch (...) {
  }
}

void TF_PesagemAbateNovo::TocaSomErro() {
  try {
    ui::Current().ErrorBeep();
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------------------------
// Start, stop and refresh

void TF_PesagemAbateNovo::btnIniciarPesagemClick() {
  // One button both starts and stops. On starting, the queue, the factors and the tare are loaded
  // at once, so that the first weight is calculated with current values.
  ExibeMensagem(false, "");
  if (!lendo_) {
    AbrirBalanca();
    pausa_leitura = false;
    lendo_ = true;
    AtualizaProximaCarcaca();
    CarregaFatoresTara();
    view_.ExibeLeitura(true);
  } else {
    PararLeitura();
  }
}

// Nova_Pesagem is cleared too: after a restart the scale must first drop below the minimum, so a
// half left on it is not recorded straight away.
void TF_PesagemAbateNovo::PararLeitura() {
  FormCloseQuery();
  Nova_Pesagem = false;
  pausa_leitura = true;
  FecharPortaPeriferico(&ComPort);
  lendo_ = false;
  view_.ExibeLeitura(false);
}

void TF_PesagemAbateNovo::TimerProximaSequenciaTimer() {
  TimerProximaSequencia.stop();
  // The destructor restarts the timer on each way out, exceptions included. The timer stands still
  // during the handler, so the interval counts from the end of a refresh.
  struct Reinicia {
    QTimer& t;
    ~Reinicia() { t.start(); }
  } reinicia{TimerProximaSequencia};
  if (!lendo_) return;
  AtualizaProximaCarcaca();
  // The first tick after a recording moves the highlight back to the queue. The recording
  // restarted the timer, so the weighed row stays marked for about 20 seconds.
  if (vConfirmouPesagem) {
    vConfirmouPesagem = false;
    ReabreFilaEGrid();
  }
}

// ---------------------------------------------------------------------------------------------
// Reversal

int64_t TF_PesagemAbateNovo::ContaCorrenteCarcaca(int64_t idCarcaca) {
  db::Query q(kDataBase, sql::ContaCorrenteCarcaca());
  q.Bind("id_carcaca_pesagem", idCarcaca).Open();
  // 0 stands for no current-account entry, and btnEstornarClick tests for that.
  return q.Eof() ? 0 : q.FieldByName("sequencial_conta_corrente").AsInteger();
}

void TF_PesagemAbateNovo::ExcluiContaCorrente(int64_t sequencial) {
  db::Query(kDataBase, sql::ExcluiContaCorrente()).Bind("sequencial_conta_corrente", sequencial).ExecSQL();
}

void TF_PesagemAbateNovo::btnEstornarClick() {
  struct Atualiza {  // step 9: always, also after No, an abandonment or an error
    TF_PesagemAbateNovo& f;
    ~Atualiza() {
      // The refresh runs in a destructor, possibly while an exception is passing through; letting
      // another one out would end the program, so errors are logged.
      try {
        f.AtualizaProximaCarcaca();
        f.ReabreGridPrincipal();
      } catch (const std::exception& e) {
        qCWarning(lcStation) << "refresh after reversal failed:" << e.what();
      }
    }
  } atualiza{*this};

  if (ui::Current().Confirm("Deseja estornar a ultima pesagem?") != ui::Answer::Yes) return;
  vConfirmouPesagem = false;
  pausa_leitura = true;
  // The reading remains stopped after a reversal, even one that finds nothing to undo, until the
  // operator starts it again.
  if (lendo_) PararLeitura();

  Q_UltimoPeso.Bind("data_abate", vDataAbate).Bind("codigo_empresa", vCodigoEmpresa).Open();
  if (Q_UltimoPeso.IsEmpty()) {
    ui::Current().Message(
        "Atenção! Não foi possível localizar pesagens realizadas por esta Estação de Trabalho ou não foi realizada nenhuma pesagem.",
        ui::Icon::Error, ui::Buttons::Ok);
    return;
  }
  const int h = Q_UltimoPeso.FieldByName("banda").AsString() == "A" ? 1 : 2;
  const int64_t id = Q_UltimoPeso.FieldByName("id_carcaca_pesagem").AsInteger();
  // With both halves weighed the carcass row survives and loses one half; with a single half the
  // whole row is deleted.
  const bool duasBandas = Q_UltimoPeso.FieldByName("possui_duas_bandas").AsInteger() == 2;
  // Looked up while the carcass row still exists, because the deletion below may remove it.
  const int64_t seqConta = ContaCorrenteCarcaca(id);

  // The remaining half's class is known before anything irreversible (the cancel at the service).
  db::Value classe;
  if (duasBandas) {
    // The other half's weight is what remains: 238 in total less 118 leaves 120. The floor of 0.1
    // gives the class lookup a positive weight when the figures leave nothing.
    double restante = Q_UltimoPeso.FieldByName("peso_total").AsFloat() - Q_UltimoPeso.FieldByName("peso").AsFloat();
    if (restante <= 0) restante = 0.1;
    Q_ClassifPeso.Bind("PESO_TOTAL", restante)
        .Bind("ID_ESPECIE_GADO", Q_UltimoPeso.FieldByName("id_especie_gado"))
        .Bind("CODIGO_EMPRESA", vCodigoEmpresa)
        .Open();
    if (Q_ClassifPeso.IsEmpty()) {
      ui::Current().Message("Atenção! Não foi Localizado a Classificação de Pesagem!", ui::Icon::Error, ui::Buttons::Ok);
      return;
    }
    classe = Q_ClassifPeso.FieldByName("id_classificacao_pesagem");
  }

  MensagemCancelamentoRastreabilidade(h, Q_UltimoPeso.FieldByName("sequencia_abate").AsInteger());

  db::Connection& c = db::Session::Default().Get(kDataBase);
  {
    // Clearing the half and clearing the animal's side succeed or fail together, so the half
    // cannot be back in the queue with its weight still in the row.
    db::Transaction tx(c);
    if (duasBandas)
      db::Query(c, h == 1 ? sql::EstornaPesoBandaA() : sql::EstornaPesoBandaB())
          .Bind("ID_CARCACA_PESAGEM", id)
          .Bind("ID_CLASSIFICACAO_PESAGEM", classe)
          .ExecSQL();
    db::Query(c, h == 1 ? sql::EstornaDataPesagemBandaA() : sql::EstornaDataPesagemBandaB()).Bind("ID_CARCACA_PESAGEM", id).ExecSQL();
    // The row goes last, after the statement above has used its key to clear the weighing on the
    // animal's side.
    if (!duasBandas) db::Query(c, sql::ExcluiCarcaca()).Bind("ID_CARCACA_PESAGEM", id).ExecSQL();
    tx.Commit();
  }
  if (seqConta > 0) ExcluiContaCorrente(seqConta);
}

// ---------------------------------------------------------------------------------------------
// Summaries

void TF_PesagemAbateNovo::AbreCabecalho(int64_t idLote, int pesagemAtual) {
  // pesagemAtual is 1 when the lot comes from the queue, with a half still to weigh, and 0 when it
  // comes from the weighed grid.
  Q_Cabecalho.Bind("pesagem_atual", pesagemAtual).Bind("id_lote_abate", idLote).Open();
  view_.ExibeCabecalho(Q_Cabecalho);
}

// Gathers the lot's summaries and the day's total for the view. A failing query is logged and
// those after it are not opened, so the summary never stops a weighing by itself at this step.
void TF_PesagemAbateNovo::AtualizaResumoLote(int64_t idLote) {
  station::ResumoLote r;
  try {
    Q_TotalLote.Bind("id_lote_abate", idLote).Open();
    Q_Tipificacao.Bind("id_lote_abate", idLote).Open();
    Q_Classificacao.Bind("id_lote_abate", idLote).Open();
    Q_TotalDia.Bind("DATA_ABATE", vDataAbate)
        .Bind("ID_LINHA_PRODUCAO", Q_TotalLote.IsEmpty() ? db::Value(0) : Q_TotalLote.FieldByName("id_linha_producao"))
        .Open();
    Q_Media.Bind("id_lote_abate", idLote).Open();
    Q_MediaSexo.Bind("id_lote_abate", idLote).Open();
    Q_Nomenclatura.Bind("id_lote_abate", idLote).Open();
  } catch (const std::exception& e) {
    qCWarning(lcStation) << "lot summary failed:" << e.what();
  }
  r.titulo =
      "Resumo do Lote " + Q_TotalLote.FieldByName("numero_lote").AsString() + " - " + Q_TotalLote.FieldByName("pecuarista").AsString();
  r.totalLote = Q_TotalLote;
  r.tipificacao = Q_Tipificacao;
  r.classificacao = Q_Classificacao;
  r.media = Q_Media;
  r.mediaSexo = Q_MediaSexo;
  r.nomenclatura = Q_Nomenclatura;
  r.totalDia = Q_TotalDia;
  view_.ExibeResumo(r);
}

// Chooses the lot to show: that of the next half, or of the selected weighed row once the queue is
// empty. With both empty the previous summary stays on screen.
void TF_PesagemAbateNovo::Q_ProxRegistroAbateAfterOpen() {
  if (!Q_ProxRegistroAbate.IsEmpty()) {
    const int64_t lote = LinhaFila().FieldByName("id_lote_abate").AsInteger();
    AtualizaResumoLote(lote);
    AbreCabecalho(lote, 1);
  } else if (!Q_GridPrincipal.IsEmpty()) {
    const int64_t lote = CampoGridPrincipal("ID_LOTE_ABATE").AsInteger();
    AtualizaResumoLote(lote);
    AbreCabecalho(lote, 0);
  }
}

// The clicked row is remembered in every case, but the summary follows it only when the queue is
// empty; otherwise it belongs to the lot being weighed.
void TF_PesagemAbateNovo::grdPrincipalDBTableView1CellClick(int linha) {
  linhaGridPrincipal = linha;
  if (CampoGridPrincipal("ID_LOTE_ABATE").IsNull() || !Q_ProxRegistroAbate.IsEmpty()) return;
  const int64_t lote = CampoGridPrincipal("ID_LOTE_ABATE").AsInteger();
  AtualizaResumoLote(lote);
  AbreCabecalho(lote, 0);
}

void TF_PesagemAbateNovo::ConfiguraPaineisResumo() {
  // Problems with the panels are logged and FormCreate continues, since weighing does not depend
  // on them.
  try {
    station::PaineisResumo p;
    auto ligado = [this](const char* c) { return Q_Parametro.FieldByName(c).AsInteger() == 1; };
    p.classificacao = ligado("exibir_resumo_abate_peso");
    p.especie = ligado("exibir_resumo_abate_especie");
    p.nomenclatura = ligado("exibir_resumo_abate_classif");
    p.tipificacao = ligado("exibir_resumo_abate_destino");
    p.sexo = ligado("exibir_resumo_abate_sexo");
    // The last visible panel in this order fills the remaining space: with classification and
    // species on and the rest off, it is pnlEspecie. Changing the order changes which panel
    // stretches.
    const std::pair<bool, const char*> ordem[] = {{p.classificacao, "pnlClassificacao"},
                                                  {p.especie, "pnlEspecie"},
                                                  {p.nomenclatura, "pnlNomenclatura"},
                                                  {p.tipificacao, "pnlTipificacao"},
                                                  {p.sexo, "pnlSexo"}};
    for (const auto& [visivel, nome] : ordem)
      if (visivel) p.preenche = nome;
    p.sexoLargura370 = p.sexo && p.preenche != "pnlSexo";
    view_.ExibePaineis(p);
  } catch (const std::exception& e) {
    qCWarning(lcStation) << "summary panels:" << e.what();
  }
}
