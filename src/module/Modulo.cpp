#include "module/Modulo.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "dialogs/C_PesquisaGlobal.h"
#include "dialogs/C_PesquisaGlobal2.h"
#include "dialogs/C_PesquisaGlobal5.h"
#include "dialogs/C_PesquisaGlobal5Report.h"
#include "dialogs/U_Erro.h"
#include "module/QtDialogs.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_RotinasGlobais.h"
#include "platform/Log.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionHandler.h"

namespace module {
namespace {

std::function<QDialog*()>& Fabrica() {
  static std::function<QDialog*()> f;
  return f;
}

std::function<db::DateTime()>& Relogio() {
  static std::function<db::DateTime()> r = [] {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return db::DateTime{{d.year(), d.month(), d.day()}, t.hour(), t.minute(), t.second(), t.msec()};
  };
  return r;
}

QPointer<QDialog>& FormAtual() {
  static QPointer<QDialog> f;
  return f;
}

// Modeless stations belong to the application object: freed with it, or at release.
std::vector<QPointer<QDialog>>& FormsNaoModais() {
  static std::vector<QPointer<QDialog>> v;
  return v;
}

// Undone at release: the host may unload the library long before its application object goes.
QMetaObject::Connection& AoFecharAplicacao() {
  static QMetaObject::Connection c;
  return c;
}

// The report lookup dialog's tie to the application object. Cut when the library unloads, so the
// application object never calls into code that is gone.
struct LigacaoAoDono {
  QMetaObject::Connection ligacao;
  ~LigacaoAoDono() { QObject::disconnect(ligacao); }
};

LigacaoAoDono& DonoPesquisa5Report() {
  static LigacaoAoDono l;
  return l;
}

void CriaPesquisa5Report(Objetos& m) {
  if (m.F_PesquisaGlobal5Report) return;  // outlives LibExit: a new load reuses it
  m.F_PesquisaGlobal5Report = std::make_unique<TF_PesquisaGlobal5Report>();
  DonoPesquisa5Report().ligacao = QObject::connect(qApp, &QObject::destroyed, qApp, [] { Modulo().F_PesquisaGlobal5Report.reset(); });
}

constexpr double kToleranciaRelogio = 0.125;  // three hours, in days

}  // namespace

Objetos& Modulo() {
  static Objetos o;
  return o;
}

TDataModule_Library* DataModule() { return Modulo().DataModule_Library.get(); }
QDialog* F_PesagemAbateNovo() { return FormAtual().data(); }

void SetFabricaEstacao(std::function<QDialog*()> fabrica) { Fabrica() = std::move(fabrica); }
void SetRelogioLocal(std::function<db::DateTime()> relogio) { Relogio() = std::move(relogio); }

void Inicializa() {
  auto& m = Modulo();
  if (m.DataModule_Library) return;
  if (!QApplication::instance()) throw std::runtime_error("pesagemabate: the host must create its QApplication before loading the module");
  static QtDialogs qtDialogs;
  if (!ui::HasCurrent()) ui::SetCurrent(&qtDialogs);  // tests install their recording dialogs first
  m.F_PesquisaGlobal = std::make_unique<TF_PesquisaGlobal>();
  m.F_PesquisaGlobal2 = std::make_unique<TF_PesquisaGlobal2>();
  m.F_PesquisaGlobal5 = std::make_unique<TF_PesquisaGlobal5>();
  CriaPesquisa5Report(m);
  m.F_Erro = std::make_unique<TF_Erro>();
  m.DataModule_Library = std::make_unique<TDataModule_Library>();
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));  // short date dd/mm/yyyy
  // Module objects must go before the application object does.
  AoFecharAplicacao() = QObject::connect(qApp, &QObject::destroyed, qApp, [] { LibExit(); });
}

void DBSync(void* pgconn) {
  Inicializa();
  auto& m = Modulo();
  TF_Erro* erro = m.F_Erro.get();
  ui::SetExceptionHandler([erro](const std::exception_ptr& e) { erro->Translate(e); });
  db::Connection& c = m.DataModule_Library->Database1;
  const db::ParamList anteriores = c.Params();
  c.Close();
  c.Adopt(static_cast<pg_conn*>(pgconn));
  std::string linhas;
  try {
    linhas = LeParametrosSessao();
  } catch (...) {
    c.SetParams(anteriores);  // stays attached with its previous parameters
    throw;
  }
  c.Close();
  c.SetParams(db::ParseParamLines(linhas));
  c.Adopt(static_cast<pg_conn*>(pgconn));
  m.DataModule_Library->Database1AfterConnect(c);
  bool ok = false;
  const int idioma = QString::fromStdString(c.Param("LANGUAGE").value_or("")).trimmed().toInt(&ok);
  m.DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(ok ? idioma : 1);
}

void Ex_F_PesagemAbateNovo(bool modal) {
  if (!DataModule() || !DataModule()->Database1.Handle())
    throw db::Error("Database1: a conexão com o banco de dados não foi sincronizada (DBSync)", "08003");
  if (!Fabrica()) throw std::runtime_error("pesagemabate: station window not available");
  std::unique_ptr<QDialog> form(Fabrica()());
  FormAtual() = form.get();
  const db::DateTime servidor = DataHoraServidor();
  const db::DateTime local = Relogio()();
  if (!modal) {
    QDialog* f = form.release();
    FormsNaoModais().emplace_back(f);
    f->show();
    return;
  }
  const double s = db::ToSerial(servidor), l = db::ToSerial(local);
  // Compare in whole milliseconds so that exactly three hours is accepted.
  const auto ms = [](double days) { return std::llround(days * 86400000.0); };
  if (ms(l) < ms(s - kToleranciaRelogio) || ms(l) > ms(s + kToleranciaRelogio)) {
    ui::Current().Message("Data/hora do servidor é muito diferente do computador local.", ui::Icon::Warning, ui::Buttons::Ok);
  } else {
    form->exec();
  }
  form.reset();
}

void LibExit() {
  QObject::disconnect(AoFecharAplicacao());
  for (auto& f : FormsNaoModais()) delete f.data();
  FormsNaoModais().clear();
  auto& m = Modulo();
  ui::SetExceptionHandler({});
  // Each reference is null before its object goes, so a second call frees nothing twice.
  auto pesquisa = std::move(m.F_PesquisaGlobal);
  pesquisa.reset();
  auto pesquisa2 = std::move(m.F_PesquisaGlobal2);
  pesquisa2.reset();
  auto pesquisa5 = std::move(m.F_PesquisaGlobal5);
  pesquisa5.reset();
  auto erro = std::move(m.F_Erro);
  erro.reset();
  auto dm = std::move(m.DataModule_Library);
  dm.reset();
}

}  // namespace module
