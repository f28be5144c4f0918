#include <gtest/gtest.h>

#include <map>

#include "FakePixProvider.h"
#include "pix/DynamicQrCode.h"
#include "pix/PixError.h"

namespace {

using pix::DynamicQrCode;

TEST(PixCRC, KnownAnswers) {
  EXPECT_EQ(pix::CRC16Hex("123456789"), "29B1");
  // Dynamic example of the Pix manuals' community references, with its published checksum.
  EXPECT_EQ(pix::CRC16Hex("00020101021226770014BR.GOV.BCB.PIX2555pix.example.com/qr/93598be0-1bd0-4997-8318-81776a1d8a99"
                          "5204000053039865802BR5907EMPRESA6009SAO PAULO62070503***6304"),
            "EEAB");
  EXPECT_EQ(pix::CRC16Hex("\x01"), "F1D1");  // a single byte: upper-case digits, zero-padded to four
}

TEST(PixBRCode, LayoutOfADynamicCode) {
  DynamicQrCode qr;
  qr.MerchantName = "EMPRESA";
  qr.MerchantCity = "SAO PAULO";
  qr.URL = "https://pix.example.com/qr/93598be0-1bd0-4997-8318-81776a1d8a99";
  EXPECT_EQ(qr.AsString(),
            "00020101021226770014br.gov.bcb.pix2555pix.example.com/qr/93598be0-1bd0-4997-8318-81776a1d8a99"
            "5204000053039865802BR5907EMPRESA6009SAO PAULO62070503***6304C009");
}

TEST(PixBRCode, NamesAndCitiesAreMadeValid) {
  struct Caso {
    std::string nome, cidade, cep, txid;
    std::string nomeEsperado, cidadeEsperada, cepEsperado, referenciaEsperada;
  };
  const std::vector<Caso> casos = {
      {"Frigorífico Ção Ãé Paraná Indústria e Comércio Ltda", "São José dos Campos do Sul", "01310-100", "Pedido123",
       "Frigorifico Cao Ae Parana", "Sao Jose dos Ca", "01310100", "Pedido123"},
      {"  Açougue Ñandú  ", "Goiânia", "", std::string(32, 'a'), "Acougue Nandu", "Goiania", "", "***"},
      {"Empresa ☃ Ltda", "Cuiabá", "78.000-000", "txid-com-hifen", "Empresa  Ltda", "Cuiaba", "78000000", "***"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    DynamicQrCode qr;
    qr.MerchantName = c.nome;
    qr.MerchantCity = c.cidade;
    qr.PostalCode = c.cep;
    qr.URL = "pix.example.com/qr/v2/cobv/0b4d0d5e5b3b4f";
    qr.TxId = c.txid;
    const std::string payload = qr.AsString();
    std::map<std::string, std::string> campos;
    ASSERT_TRUE(pixteste::BRCodeValido(payload, &campos)) << payload;
    EXPECT_EQ(campos["59"], c.nomeEsperado);
    EXPECT_EQ(campos["60"], c.cidadeEsperada);
    EXPECT_EQ(campos.count("61") ? campos["61"] : "", c.cepEsperado);
    EXPECT_EQ(campos["62.05"], c.referenciaEsperada);
    EXPECT_EQ(campos["26.25"], "pix.example.com/qr/v2/cobv/0b4d0d5e5b3b4f");
  }
}

TEST(PixBRCode, MissingOrOversizedDataIsRefused) {
  DynamicQrCode semNome;
  semNome.MerchantCity = "Cuiaba";
  semNome.URL = "pix.example.com/qr/1";
  EXPECT_THROW(semNome.AsString(), pix::PixError);
  DynamicQrCode urlLonga;
  urlLonga.MerchantName = "Empresa";
  urlLonga.MerchantCity = "Cuiaba";
  urlLonga.URL = "pix.example.com/" + std::string(70, 'x');  // 86 characters do not fit field 26
  EXPECT_THROW(urlLonga.AsString(), pix::PixError);
}

}  // namespace
