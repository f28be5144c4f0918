// The bindings registered while a shared object is being loaded, before its static objects are
// constructed: every port type and class must still sit under its unit's name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>

namespace {

using FindsPortType = bool (*)(const char*, const char*);
using ClassCount = std::size_t (*)(const char*);

// dlopen runs the library's load-time initialisers before it returns, so a test body sees whatever
// the load itself registered. gtest builds a new fixture for each test, so each one opens and
// closes the library itself.
class LoadedProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW binds every undefined function symbol here, so an unresolved one fails with a
    // dlerror message instead of stopping the process at a later call.
    handle_ = dlopen(SOAP_LOAD_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle_) << dlerror();
    findsPortType_ = reinterpret_cast<FindsPortType>(dlsym(handle_, "ProbeFindsPortType"));
    classCount_ = reinterpret_cast<ClassCount>(dlsym(handle_, "ProbeClassCount"));
    // A fatal failure in SetUp makes gtest skip the test body, so neither test can call through a
    // null pointer.
    ASSERT_TRUE(findsPortType_ && classCount_);
  }
  // gtest runs this even when SetUp failed, so handle_ may still be null.
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }
  void* handle_ = nullptr;
  FindsPortType findsPortType_ = nullptr;
  ClassCount classCount_ = nullptr;
};

TEST_F(LoadedProbe, EveryPortTypeUnderItsUnit) {
  struct Row {
    const char* unit;
    const char* portType;
  } rows[] = {
      {"WSIntegracaoRavex", "SiviraFullWebServiceSoap"},
      {"WSIntegracaoRavex", "SiviraFullWebServiceHttpGet"},
      {"WSIntegracaoSafeTrace", "LeitorCarnesWS"},
      {"InvoiceCareServices1", "InvoiceCareServicesSoap"},
      {"WSCargas", "ICargas"},
      {"WSNFe", "INFe"},
      {"WSCTe", "ICTe"},
      {"WSMDFe", "IMDFe"},
      {"WS_CEP", "ISDMCep"},
      {"WS_MDE", "ISDM"},
      {"U_RoterizacaoVisilogWS", "VisiLog_Rotas_PRO_WSSoap"},
      {"ApisulLogProd", "ISMP"},
      {"ApisulLog", "ISMP"},
      {"WS_PamCard", "WSTransacional"},
      {"U_AverbacaoSeguroATM", "ATMWebSvrPortType"},
  };
  // The rows put the unit first but the probe takes the port type first. Both are const char*, so
  // swapping them would still compile.
  for (const auto& r : rows) EXPECT_TRUE(findsPortType_(r.portType, r.unit)) << r.unit << " " << r.portType;
}

TEST_F(LoadedProbe, EveryClassUnderItsUnit) {
  struct Row {
    const char* unit;
    std::size_t classes;
  } rows[] = {{"WSIntegracaoRavex", 35}, {"WS_CEP", 1}, {"WS_MDE", 1}, {"WS_PamCard", 2}, {"ApisulLog", 88}, {"SGT.WebService", 586}};
  for (const auto& r : rows) EXPECT_EQ(classCount_(r.unit), r.classes) << r.unit;
  EXPECT_EQ(classCount_(""), 0u) << "no class registered under an empty unit name";
}

}  // namespace
