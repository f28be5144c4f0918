#pragma once
// The module's lifecycle: the module-wide objects created at load, the entry points behind the
// three exports, and the release. Kept apart from the exports so tests can drive it directly.
#include <functional>
#include <memory>

#include "platform/db/Value.h"

class TF_Erro;
class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
class TDataModule_Library;
class QDialog;

namespace module {

struct Objetos {
  std::unique_ptr<TF_PesquisaGlobal> F_PesquisaGlobal;
  std::unique_ptr<TF_PesquisaGlobal2> F_PesquisaGlobal2;
  std::unique_ptr<TF_PesquisaGlobal5> F_PesquisaGlobal5;
  // Not freed by LibExit: it goes with the application object, or when the library unloads.
  std::unique_ptr<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;
  std::unique_ptr<TF_Erro> F_Erro;
  std::unique_ptr<TDataModule_Library> DataModule_Library;
};

// Module-wide objects; null before load and after LibExit.
Objetos& Modulo();
TDataModule_Library* DataModule();
QDialog* F_PesagemAbateNovo();

void Inicializa();  // library initialisation (idempotent)
void DBSync(void* pgconn);
void Ex_F_PesagemAbateNovo(bool modal);
void LibExit();

// The station window; the station library registers its factory.
void SetFabricaEstacao(std::function<QDialog*()> fabrica);
// The local clock, replaceable by tests.
void SetRelogioLocal(std::function<db::DateTime()> relogio);

}  // namespace module
