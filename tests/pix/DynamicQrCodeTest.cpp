/*
 * Checks the text of dynamic Pix QR codes: the CRC alone against known answers, one complete
 * payload, the cleaning of names, cities, postal codes and txids, and inputs that must throw. The
 * cleaning test takes the payload apart with pixtest::IsValidBrCode and compares fields by id, so
 * a wrong length or checksum stops it before a value is looked at.
 */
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
  // The scheme is dropped from the URL, which leaves 55 characters. Field 26 then holds 18
  // characters for subfield 00 and 59 for subfield 25, hence its length of 77.
  EXPECT_EQ(qr.AsString(),
            "00020101021226770014br.gov.bcb.pix2555pix.example.com/qr/93598be0-1bd0-4997-8318-81776a1d8a99"
            "5204000053039865802BR5907EMPRESA6009SAO PAULO62070503***6304C009");
}

TEST(PixBRCode, NamesAndCitiesAreMadeValid) {
  struct Case {
    std::string name, city, postalCode, txid;
    std::string expectedName, expectedCity, expectedPostalCode, expectedReference;
  };
  // Names are cut to 25 characters and cities to 15. A txid of 32 characters or one with hyphens
  // gives way to "***", and the snowman disappears but leaves the spaces on both sides of it.
  const std::vector<Case> cases = {
      {"Frigorífico Ção Ãé Paraná Indústria e Comércio Ltda", "São José dos Campos do Sul", "01310-100", "Pedido123",
       "Frigorifico Cao Ae Parana", "Sao Jose dos Ca", "01310100", "Pedido123"},
      {"  Açougue Ñandú  ", "Goiânia", "", std::string(32, 'a'), "Acougue Nandu", "Goiania", "", "***"},
      {"Empresa ☃ Ltda", "Cuiabá", "78.000-000", "txid-com-hifen", "Empresa  Ltda", "Cuiaba", "78000000", "***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DynamicQrCode qr;
    qr.MerchantName = c.name;
    qr.MerchantCity = c.city;
    qr.PostalCode = c.postalCode;
    qr.URL = "pix.example.com/qr/v2/cobv/0b4d0d5e5b3b4f";
    qr.TxId = c.txid;
    const std::string payload = qr.AsString();
    std::map<std::string, std::string> fields;
    ASSERT_TRUE(pixtest::IsValidBrCode(payload, &fields)) << payload;
    EXPECT_EQ(fields["59"], c.expectedName);
    EXPECT_EQ(fields["60"], c.expectedCity);
    EXPECT_EQ(fields.count("61") ? fields["61"] : "", c.expectedPostalCode);
    EXPECT_EQ(fields["62.05"], c.expectedReference);
    EXPECT_EQ(fields["26.25"], "pix.example.com/qr/v2/cobv/0b4d0d5e5b3b4f");
  }
}

TEST(PixBRCode, MissingOrOversizedDataIsRefused) {
  DynamicQrCode withoutName;
  withoutName.MerchantCity = "Cuiaba";
  withoutName.URL = "pix.example.com/qr/1";
  EXPECT_THROW(withoutName.AsString(), pix::PixError);
  DynamicQrCode longUrl;
  longUrl.MerchantName = "Empresa";
  longUrl.MerchantCity = "Cuiaba";
  // A two-digit length allows 99 characters; subfield 00 takes 18 and the header of subfield 25
  // takes 4, which leaves 77 for the URL.
  longUrl.URL = "pix.example.com/" + std::string(70, 'x');  // 86 characters do not fit field 26
  EXPECT_THROW(longUrl.AsString(), pix::PixError);
}

}  // namespace
