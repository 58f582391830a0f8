#include "game/farm/float_format.h"

#include <locale>
#include <string>

#include <gtest/gtest.h>

namespace {

struct FloatCase {
  float value;
  const char* text;
};

// The save's forms: fixed point inside the 7-digit range, exponent form with two digits outside it.
const FloatCase kFloatCases[] = {
    {42.5f, "42.5"},           {-0.01666667f, "-0.01666667"}, {1.2345678f, "1.234568"},
    {0.00001f, "1E-05"},       {0.0001f, "0.0001"},           {1e7f, "1E+07"},
    {12345678.0f, "1.234568E+07"}, {1234567.0f, "1234567"},   {-3.0f, "-3"},
    {0.0f, "0"},               {2.125f, "2.125"},             {-0.75f, "-0.75"},
    // An exact tie at the eighth digit goes away from zero, whatever the seventh digit is.
    {1.0078125f, "1.007813"},  {58.390625f, "58.39063"},      {-1.0078125f, "-1.007813"},
    {-58.390625f, "-58.39063"}, {12345685.0f, "1.234569E+07"}, {-0.0f, "0"},
    // Rounding up through every digit moves the decimal point (and here crosses into exponent form).
    {9.999999747378752e-06f, "1E-05"}, {9.999999747378752e-05f, "0.0001"},
    {3.4028235e38f, "3.402823E+38"}, {1.4e-45f, "1.401298E-45"}, {123456.7f, "123456.7"},
};

TEST(FloatFormat, WritesTheSaveForms) {
  for (const auto& c : kFloatCases) EXPECT_EQ(game::FormatFloat(c.value), c.text) << c.text;
}

TEST(FloatFormat, ReadsTheSaveFormsBack) {
  for (const auto& c : kFloatCases) {
    auto parsed = game::ParseFloat(c.text);
    ASSERT_TRUE(parsed) << c.text;
    // Seven significant digits: the text form of the read value is the same text.
    EXPECT_EQ(game::FormatFloat(*parsed), c.text);
  }
}

TEST(FloatFormat, RefusesTextThatIsNotOneNumber) {
  for (const char* bad : {"", "-", "1,5", "1.5x", " 1", "1 ", "+1", "E5", "nan", "inf", "1.2.3"}) {
    EXPECT_FALSE(game::ParseFloat(bad)) << '"' << bad << '"';
  }
}

TEST(FloatFormat, IntegersArePlainDecimal) {
  EXPECT_EQ(game::FormatInt(-8584870420854775807 - 1), "-8584870420854775808");
  EXPECT_EQ(game::FormatInt(0), "0");
  EXPECT_EQ(game::ParseInt("-12"), -12);
  EXPECT_EQ(game::ParseInt64("-8584870420854775808"), -8584870420854775807 - 1);
  for (const char* bad : {"", "1.0", "+1", "12a", "99999999999"}) EXPECT_FALSE(game::ParseInt(bad)) << bad;
}

// A locale whose numbers use ',' for the decimal point and '.' between thousands.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(FloatFormat, IgnoresTheUserLocale) {
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  const std::string written = game::FormatFloat(1234.5f);
  const auto read = game::ParseFloat("1234.5");
  const std::string big = game::FormatInt(1234567);
  std::locale::global(previous);

  EXPECT_EQ(written, "1234.5");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, 1234.5f);
  EXPECT_EQ(big, "1234567");
}

}  // namespace
