#include "record_generator.h"

#include <array>
#include <random>

#include "platform/unicode.h"

namespace rpo::bench {

namespace {

const char16_t* const kHeader[] = {
    u"№ п/п",
    u"Дата приема",
    u"ШПИ",
    u"Вид РПО",
    u"Категория",
    u"Вес, кг",
    u"Объявл. ценность",
    u"Наложенный платеж",
    u"Тариф",
    u"НДС",
    u"Отправитель",
    u"Получатель",
    u"Индекс",
    u"Регион",
    u"Город",
    u"Адрес",
    u"Телефон",
    u"Отметки",
    u"Оператор",
    u"Примечание",
};

const char16_t* const kSurnames[] = {u"Иванов",   u"Петрова",   u"Сидоров",  u"Кузнецова", u"Смирнов", u"Попова",
                                     u"Васильев", u"Соколова",  u"Михайлов", u"Новикова",  u"Фёдоров", u"Морозова",
                                     u"Волков",   u"Алексеева", u"Лебедев",  u"Семёнова"};
const char16_t* const kInitials[] = {u"А.А.", u"В.С.", u"Е.Н.", u"И.П.", u"М.Ю.", u"О.В.", u"Т.Г.", u"Ю.Д."};
const char16_t* const kCities[] = {u"Москва", u"Санкт-Петербург", u"Новосибирск", u"Екатеринбург",
                                   u"Казань", u"Нижний Новгород", u"Челябинск",   u"Самара",
                                   u"Омск",   u"Ростов-на-Дону"};
const char16_t* const kRegions[] = {u"Московская обл.",   u"Ленинградская обл.", u"Новосибирская обл.",
                                    u"Свердловская обл.", u"Респ. Татарстан",    u"Нижегородская обл."};
const char16_t* const kStreets[] = {u"ул. Ленина",    u"пр-т Мира",    u"ул. Садовая",        u"ул. Школьная",
                                    u"пер. Почтовый", u"ул. Гагарина", u"наб. Реки Фонтанки", u"ул. Советская"};
const char16_t* const kKinds[] = {u"Заказное письмо", u"Заказная бандероль", u"Посылка",
                                  u"Мелкий пакет",    u"Отправление EMS",    u"Посылка 1 класса"};
const char16_t* const kCategories[] = {u"Заказное", u"С объявленной ценностью", u"С наложенным платежом",
                                       u"Обыкновенное"};
const char16_t* const kNotes[] = {u"",          u"", u"", u"Хрупкое", u"Уведомление о вручении", u"Опись вложения",
                                  u"Осторожно", u""};

template <size_t N>
const char16_t* Pick(std::mt19937& rng, const char16_t* const (&list)[N]) {
  return list[rng() % N];
}

std::u16string Digits(std::mt19937& rng, int count) {
  std::u16string s;
  for (int i = 0; i < count; ++i) s += static_cast<char16_t>(u'0' + rng() % 10);
  return s;
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

std::u16string Money(std::mt19937& rng, int maxRoubles) {
  const auto roubles = rng() % static_cast<unsigned>(maxRoubles);
  const auto kopecks = rng() % 100;
  std::u16string s;
  for (const char c : std::to_string(roubles)) s += static_cast<char16_t>(c);
  s += u',';
  s += static_cast<char16_t>(u'0' + kopecks / 10);
  s += static_cast<char16_t>(u'0' + kopecks % 10);
  return s;
}

std::u16string Identifier(std::mt19937& rng) {
  const auto kind = rng() % 100;
  if (kind < 3) return u"";  // a few records carry no identifier
  if (kind < 45) {
    // Domestic: postcode, month, serial, check digit.
    std::u16string first13 = Digits(rng, 6) + u"0" + static_cast<char16_t>(u'1' + rng() % 9) + Digits(rng, 5);
    return first13 + static_cast<char16_t>(u'0' + DomesticCheckDigit(Narrow(first13)));
  }
  // S10: service letters, 8 digits, check digit, country.
  static const char16_t kFirst[] = {u'R', u'R', u'R', u'E', u'E', u'C', u'C', u'L', u'V', u'U', u'Z', u'A'};
  std::u16string letters;
  letters += kFirst[rng() % std::size(kFirst)];
  letters += static_cast<char16_t>(u'A' + rng() % 26);
  if (kind >= 97) {
    for (auto& c : letters) c = static_cast<char16_t>(c - u'A' + u'a');
  }
  const std::u16string serial = Digits(rng, 8);
  return letters + serial + static_cast<char16_t>(u'0' + S10CheckDigit(Narrow(serial))) + (kind >= 97 ? u"ru" : u"RU");
}

}  // namespace

int DomesticCheckDigit(const std::string& first13) {
  int sum = 0;
  for (size_t i = 0; i < first13.size(); ++i) sum += (first13[i] - '0') * (i % 2 == 0 ? 3 : 1);
  return (10 - sum % 10) % 10;
}

int S10CheckDigit(const std::string& serial8) {
  static const int kWeights[] = {8, 6, 4, 2, 3, 5, 9, 7};
  int sum = 0;
  for (size_t i = 0; i < 8; ++i) sum += (serial8[i] - '0') * kWeights[i];
  const int check = 11 - sum % 11;
  return check == 10 ? 0 : check == 11 ? 5 : check;
}

void GenerateRecordFile(std::ostream& out, int records, uint32_t seed) {
  const auto cp = CodePage::ByName("windows-1251");
  std::mt19937 rng(seed);
  std::u16string line;
  std::string bytes;
  auto emit = [&] {
    line += u"\r\n";
    bytes.clear();
    cp->Encode(line, bytes);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    line.clear();
  };
  for (size_t i = 0; i < std::size(kHeader); ++i) {
    if (i > 0) line += u'|';
    line += kHeader[i];
  }
  emit();
  for (int r = 1; r <= records; ++r) {
    const auto add = [&](const std::u16string& field) {
      if (!line.empty()) line += u'|';
      line += field;
    };
    std::u16string number;
    for (const char c : std::to_string(r)) number += static_cast<char16_t>(c);
    line = number;
    const auto day = 1 + rng() % 28;
    const auto month = 1 + rng() % 12;
    std::u16string date;
    date += static_cast<char16_t>(u'0' + day / 10);
    date += static_cast<char16_t>(u'0' + day % 10);
    date += u'.';
    date += static_cast<char16_t>(u'0' + month / 10);
    date += static_cast<char16_t>(u'0' + month % 10);
    date += u".2026";
    add(date);
    add(Identifier(rng));
    add(Pick(rng, kKinds));
    add(Pick(rng, kCategories));
    add(u"0," + Digits(rng, 3));
    add(rng() % 3 == 0 ? Money(rng, 50000) : u"");
    add(rng() % 5 == 0 ? Money(rng, 20000) : u"");
    add(Money(rng, 900));
    add(rng() % 4 == 0 ? u"" : Money(rng, 150));
    add(std::u16string(u"ООО \u00ABПочтовый клиент\u00BB"));
    add(std::u16string(Pick(rng, kSurnames)) + u" " + Pick(rng, kInitials));
    add(Digits(rng, 6));
    add(Pick(rng, kRegions));
    add(Pick(rng, kCities));
    add(std::u16string(Pick(rng, kStreets)) + u", д. " + Digits(rng, 2) + u", кв. " + Digits(rng, 2));
    add(rng() % 3 == 0 ? u"" : u"+7" + Digits(rng, 10));
    add(Pick(rng, kNotes));
    add(u"Оператор " + Digits(rng, 2));
    add(rng() % 7 == 0 ? u"Возврат по истечении срока хранения" : u"");
    emit();
  }
}

}  // namespace rpo::bench
