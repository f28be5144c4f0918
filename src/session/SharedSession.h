#pragma once
// The shared session: the connection "Data_Base" every query of the module uses, the language
// dispatcher, and the translator of the toolkit's own texts.
#include <QTranslator>
#include <memory>

#include "platform/db/Connection.h"
#include "session/LanguageDispatcher.h"

namespace session {

class SharedSession {
 public:
  SharedSession();
  ~SharedSession();
  SharedSession(const SharedSession&) = delete;
  SharedSession& operator=(const SharedSession&) = delete;

  db::Connection& Database() { return database_; }
  const db::Connection& Database() const { return database_; }
  LanguageDispatcher& Languages() { return languages_; }
  const LanguageDispatcher& Languages() const { return languages_; }

  // Selects the company of the database session.
  void SetEmpresa(int empresa);
  bool ToolkitTranslationLoaded() const { return toolkitTranslation_ != nullptr; }

 private:
  void LoadToolkitTranslation();

  db::Connection database_{"Data_Base"};
  LanguageDispatcher languages_;
  std::unique_ptr<QTranslator> toolkitTranslation_;
};

// Company code of the "DEFAULT COMPANY" parameter; 1 when missing or not a number.
int DefaultEmpresa(const db::Connection& c);
// What every session of the module runs after connecting: the application role, the national
// language parameters and the session's company.
void PrepareSession(db::Connection& c, int empresa);
// Selects the company of the database session of `c`.
void SetEmpresa(db::Connection& c, int empresa);

}  // namespace session
