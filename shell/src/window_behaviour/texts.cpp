/*
 * Builds the short texts of the window's controls, in Russian for that language and in English for
 * every other value. The functions keep no state and return new strings.
 */
#include "window_behaviour/texts.h"

namespace oru::window_behaviour {

LeaveQuestion leave_question(Leaving leaving, Language language, std::string_view program_name) {
  // Copied into a string because the title is joined with +, which needs one beside the literals.
  const std::string name(program_name);
  const bool closing = leaving == Leaving::CloseProgram;
  // The members are filled by position: title, text, leave button, stay button. A change of their
  // order in the struct must be made in both returns.
  if (language == Language::Russian)
    return {closing ? "Закрыть " + name + "?" : "Покинуть страницу?", "Изменения на странице могут не сохраниться.",
            closing ? "Закрыть" : "Покинуть", "Остаться"};
  return {closing ? "Close " + name + "?" : "Leave this page?", "Changes on the page may not be saved.",
          closing ? "Close" : "Leave", "Stay"};
}

std::string hint_text(Hint hint, Language language) {
  const bool russian = language == Language::Russian;
  switch (hint) {
    case Hint::LeavePageFullScreen:
      return russian ? "Чтобы выйти из полноэкранного режима, нажмите Esc" : "Press Esc to exit full screen";
    case Hint::LeaveUserFullScreen:
      return russian ? "Чтобы выйти из полноэкранного режима, нажмите F11" : "Press F11 to exit full screen";
    case Hint::ShowPointer:
      return russian ? "Чтобы показать курсор, нажмите Esc" : "Press Esc to show your cursor";
  }
  // Reached only by a value that is none of the cases. Without a default case, a compiler can warn
  // about a hint added without its text.
  return {};
}

std::string page_reloaded_text(Language language) {
  return language == Language::Russian ? "Страница перестала работать и была загружена снова"
                                       : "The page stopped working and was loaded again";
}

// The number is written as given, neither rounded to a step nor held to a range.
std::string zoom_text(int percent, Language language) {
  // Russian typography puts a (non-breaking) space before the percent sign.
  return std::to_string(percent) + (language == Language::Russian ? "\u00A0%" : "%");
}

}  // namespace oru::window_behaviour
