/*
 * Fixes the exact Russian and English wording of the download texts: sizes, progress, results,
 * failures, folder errors and a button label. The table holds each text beside the expected one,
 * and a separate loop goes through the Failure values.
 */
#include <gtest/gtest.h>

#include "downloads/messages.h"

namespace oru::downloads {
namespace {

struct TextCase {
  // `got` is computed while the table is built, before the test body runs; the body only compares.
  std::string got, expected;
};
class Texts : public ::testing::TestWithParam<TextCase> {};
TEST_P(Texts, Read) { EXPECT_EQ(GetParam().got, GetParam().expected); }

constexpr auto kRussian = Language::Russian;
constexpr auto kEnglish = Language::English;

// Units step by 1024: 1023 stays in bytes, 1536 is 1.5 KB, 3000 is 2.9 KB. GB is the largest unit,
// so 3 << 40 reads 3072.0 GB; the ull suffix keeps that shift from overflowing an int. A total of
// 0 is treated like an unknown one and gives no percentage, and 9 of 8 bytes stops at 100%. The
// io_error case takes its expected words from the standard library, as they differ between
// platforms.
INSTANTIATE_TEST_SUITE_P(Table, Texts, ::testing::Values(
    TextCase{size_text(0, kRussian), "0 Б"},
    TextCase{size_text(1023, kEnglish), "1023 B"},
    TextCase{size_text(1536, kRussian), "1,5 КБ"},
    TextCase{size_text(1536, kEnglish), "1.5 KB"},
    TextCase{size_text(5 * 1024 * 1024, kEnglish), "5.0 MB"},
    TextCase{size_text(3ull << 40, kEnglish), "3072.0 GB"},
    TextCase{progress_text("a.zip", 512, 2048, kRussian), "Загрузка «a.zip»: 25 % (512 Б из 2,0 КБ)"},
    TextCase{progress_text("a.zip", 512, 2048, kEnglish), "Downloading a.zip: 25% (512 B of 2.0 KB)"},
    TextCase{progress_text("a.zip", 3000, std::nullopt, kEnglish), "Downloading a.zip: 2.9 KB"},
    TextCase{progress_text("a.zip", 10, 0, kRussian), "Загрузка «a.zip»: 10 Б"},
    TextCase{progress_text("a.zip", 9, 8, kEnglish), "Downloading a.zip: 100% (9 B of 8 B)"},
    TextCase{saved_text("a (1).zip", kRussian), "Сохранено: «a (1).zip»"},
    TextCase{saved_text("a (1).zip", kEnglish), "Saved: a (1).zip"},
    TextCase{failed_text("a.zip", failure_text(Failure::Disconnected, kRussian), kRussian),
             "Файл «a.zip» не сохранён: связь с сервером прервалась"},
    TextCase{failed_text("a.zip", failure_text(Failure::NoSpace, kEnglish), kEnglish), "a.zip was not saved: the disk is full"},
    TextCase{skipped_text(297, kRussian), "Слишком много загрузок сразу; пропущено: 297"},
    TextCase{skipped_text(1, kEnglish), "Too many downloads at once; skipped: 1"},
    TextCase{failure_text(Failure::Cancelled, kRussian), "загрузка отменена"},
    TextCase{failure_text(Failure::NotOnServer, kEnglish), "the file is not on the server"},
    TextCase{file_error_text("/dl", std::make_error_code(std::errc::permission_denied), kRussian), "папка «/dl»: нет прав на запись"},
    TextCase{file_error_text("/dl", std::make_error_code(std::errc::read_only_file_system), kEnglish), "folder /dl: the disk is read-only"},
    TextCase{file_error_text("/dl", std::make_error_code(std::errc::no_space_on_device), kRussian), "папка «/dl»: на диске нет места"},
    TextCase{file_error_text("/dl", std::make_error_code(std::errc::not_a_directory), kEnglish), "folder /dl: it is not a folder"},
    TextCase{file_error_text("/dl", std::make_error_code(std::errc::io_error), kEnglish),
             "folder /dl: " + std::make_error_code(std::errc::io_error).message()},
    TextCase{open_folder_label(kRussian), "Открыть папку"},
    TextCase{open_folder_label(kEnglish), "Open folder"}));

TEST(Messages, EveryFailureHasATextInBothLanguages) {
  // Relies on the values running from 0 without gaps and on Cancelled being the last; a new value
  // has to stand before it to be covered.
  for (int f = 0; f <= static_cast<int>(Failure::Cancelled); ++f) {
    EXPECT_FALSE(failure_text(static_cast<Failure>(f), kRussian).empty());
    EXPECT_FALSE(failure_text(static_cast<Failure>(f), kEnglish).empty());
    // Catches a text copied from one language to the other without translation.
    EXPECT_NE(failure_text(static_cast<Failure>(f), kRussian), failure_text(static_cast<Failure>(f), kEnglish));
  }
}

}  // namespace
}  // namespace oru::downloads
