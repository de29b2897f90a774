/*
 * Holds the exact wording the player sees, in Russian and English, for the question before
 * leaving, the full screen and pointer hints, the reload note and the zoom level. A change of
 * wording therefore has to be made here as well.
 */
#include "window_behaviour/texts.h"

#include <gtest/gtest.h>

namespace oru::window_behaviour {
namespace {

struct QuestionCase {
  Leaving leaving;
  Language language;
  LeaveQuestion question;
};

TEST(Texts, TheLeaveQuestionSaysWhatHappens) {
  // The name passed in appears only in the title for closing the program; the question about
  // leaving a page must do without it. The warning text is the same for both.
  const QuestionCase cases[] = {
      {Leaving::CloseProgram, Language::Russian,
       {"Закрыть Ludora?", "Изменения на странице могут не сохраниться.", "Закрыть", "Остаться"}},
      {Leaving::LeavePage, Language::Russian,
       {"Покинуть страницу?", "Изменения на странице могут не сохраниться.", "Покинуть", "Остаться"}},
      {Leaving::CloseProgram, Language::English, {"Close Ludora?", "Changes on the page may not be saved.", "Close", "Stay"}},
      {Leaving::LeavePage, Language::English, {"Leave this page?", "Changes on the page may not be saved.", "Leave", "Stay"}},
  };
  for (const QuestionCase& c : cases) {
    const LeaveQuestion q = leave_question(c.leaving, c.language, "Ludora");
    // The parts are compared one by one, so a failure shows which of them differs.
    EXPECT_EQ(q.title, c.question.title);
    EXPECT_EQ(q.text, c.question.text);
    EXPECT_EQ(q.leave, c.question.leave);
    EXPECT_EQ(q.stay, c.question.stay);
  }
}

TEST(Texts, HintsAndNotes) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {hint_text(Hint::LeavePageFullScreen, Language::Russian), "Чтобы выйти из полноэкранного режима, нажмите Esc"},
      {hint_text(Hint::LeavePageFullScreen, Language::English), "Press Esc to exit full screen"},
      {hint_text(Hint::LeaveUserFullScreen, Language::Russian), "Чтобы выйти из полноэкранного режима, нажмите F11"},
      {hint_text(Hint::LeaveUserFullScreen, Language::English), "Press F11 to exit full screen"},
      {hint_text(Hint::ShowPointer, Language::Russian), "Чтобы показать курсор, нажмите Esc"},
      {hint_text(Hint::ShowPointer, Language::English), "Press Esc to show your cursor"},
      {page_reloaded_text(Language::Russian), "Страница перестала работать и была загружена снова"},
      {page_reloaded_text(Language::English), "The page stopped working and was loaded again"},
      {zoom_text(125, Language::Russian), "125\u00A0%"},
      {zoom_text(90, Language::English), "90%"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace oru::window_behaviour
