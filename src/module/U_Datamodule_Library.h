#pragma once
// The shared data module: the connection "Data_Base" every query of the module uses, the
// language dispatcher, and the translator of the toolkit's own texts.
#include <QTranslator>
#include <memory>

#include "platform/db/Connection.h"

class TDataModule_Library {
 public:
  TDataModule_Library();
  ~TDataModule_Library();

  db::Connection Database1{"Data_Base"};

  // 1 Portuguese, 2 Spanish, 3 English.
  class LanguageDispatcher {
   public:
    int ActiveLanguage() const { return active_; }
    void SetActiveLanguage(int index);

   private:
    int active_ = 1;
    std::unique_ptr<QTranslator> translator_;
  } siLangDispatcher_Main;

  void DataModuleCreate();
  void Database1AfterConnect(db::Connection& c);
  void SetEmpresa(int empresa);
  bool LocalizerActive() const { return cxLocalizer_ != nullptr; }

 private:
  std::unique_ptr<QTranslator> cxLocalizer_;
};

// Company code of the "DEFAULT COMPANY" parameter; 1 when missing or not a number.
int EmpresaPadrao(const db::Connection& c);
// What every session of the module runs after connecting: the application role, the national
// language parameters and the session's company.
void PreparaSessao(db::Connection& c, int empresa);
