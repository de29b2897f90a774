#include <gtest/gtest.h>

#include "downloads/messages.h"

namespace oru::downloads {
namespace {

TEST(Messages, LanguageFollowsTheLocale) {
  for (const char* name : {"ru", "ru_RU", "ru_RU.UTF-8", "ru-RU", "RU"}) EXPECT_EQ(language_of_locale(name), Language::Russian) << name;
  for (const char* name : {"", "C", "en_US.UTF-8", "rue", "uk_UA", "r"}) EXPECT_EQ(language_of_locale(name), Language::English) << name;
}

struct TextCase {
  std::string got, expected;
};
class Texts : public ::testing::TestWithParam<TextCase> {};
TEST_P(Texts, Read) { EXPECT_EQ(GetParam().got, GetParam().expected); }

constexpr auto ru = Language::Russian;
constexpr auto en = Language::English;

INSTANTIATE_TEST_SUITE_P(Table, Texts, ::testing::Values(
    TextCase{size_text(0, ru), "0 Б"},
    TextCase{size_text(1023, en), "1023 B"},
    TextCase{size_text(1536, ru), "1,5 КБ"},
    TextCase{size_text(1536, en), "1.5 KB"},
    TextCase{size_text(5 * 1024 * 1024, en), "5.0 MB"},
    TextCase{size_text(3ull << 40, en), "3072.0 GB"},
    TextCase{progress_text("a.zip", 512, 2048, ru), "Загрузка «a.zip»: 25 % (512 Б из 2,0 КБ)"},
    TextCase{progress_text("a.zip", 512, 2048, en), "Downloading a.zip: 25% (512 B of 2.0 KB)"},
    TextCase{progress_text("a.zip", 3000, std::nullopt, en), "Downloading a.zip: 2.9 KB"},
    TextCase{progress_text("a.zip", 10, 0, ru), "Загрузка «a.zip»: 10 Б"},
    TextCase{progress_text("a.zip", 9, 8, en), "Downloading a.zip: 100% (9 B of 8 B)"},
    TextCase{saved_text("a (1).zip", ru), "Сохранено: «a (1).zip»"},
    TextCase{saved_text("a (1).zip", en), "Saved: a (1).zip"},
    TextCase{failed_text("a.zip", failure_text(Failure::Disconnected, ru), ru),
             "Файл «a.zip» не сохранён: связь с сервером прервалась"},
    TextCase{failed_text("a.zip", failure_text(Failure::NoSpace, en), en), "a.zip was not saved: the disk is full"},
    TextCase{skipped_text(297, ru), "Слишком много загрузок сразу; пропущено: 297"},
    TextCase{skipped_text(1, en), "Too many downloads at once; skipped: 1"},
    TextCase{failure_text(Failure::Cancelled, ru), "загрузка отменена"},
    TextCase{failure_text(Failure::NotOnServer, en), "the file is not on the server"},
    TextCase{file_error_text("/dl", std::make_error_code(std::errc::permission_denied), ru), "папка «/dl»: нет прав на запись"},
    TextCase{file_error_text("/dl", std::make_error_code(std::errc::read_only_file_system), en), "folder /dl: the disk is read-only"},
    TextCase{file_error_text("/dl", std::make_error_code(std::errc::no_space_on_device), ru), "папка «/dl»: на диске нет места"},
    TextCase{file_error_text("/dl", std::make_error_code(std::errc::not_a_directory), en), "folder /dl: it is not a folder"},
    TextCase{file_error_text("/dl", std::make_error_code(std::errc::io_error), en),
             "folder /dl: " + std::make_error_code(std::errc::io_error).message()},
    TextCase{open_folder_label(ru), "Открыть папку"},
    TextCase{open_folder_label(en), "Open folder"}));

TEST(Messages, EveryFailureHasATextInBothLanguages) {
  for (int f = 0; f <= static_cast<int>(Failure::Cancelled); ++f) {
    EXPECT_FALSE(failure_text(static_cast<Failure>(f), ru).empty());
    EXPECT_FALSE(failure_text(static_cast<Failure>(f), en).empty());
    EXPECT_NE(failure_text(static_cast<Failure>(f), ru), failure_text(static_cast<Failure>(f), en));
  }
}

}  // namespace
}  // namespace oru::downloads
