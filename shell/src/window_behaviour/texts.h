#pragma once
// What the window's own controls around the page say (the leave-page question, the hints how to
// leave full screen, the notes over the page), in the program's language (text::language_of).
#include <string>
#include <string_view>

#include "text/language.h"
#include "window_behaviour/hints.h"

namespace oru::window_behaviour {

using text::Language;

// The page's beforeunload handler objects: the player is closing the program, or the page is
// about to give way to another.
enum class Leaving { CloseProgram, LeavePage };

struct LeaveQuestion {
  std::string title;
  std::string text;
  std::string leave;  // the button that goes on
  std::string stay;   // the button that keeps the page
};

LeaveQuestion leave_question(Leaving leaving, Language language, std::string_view program_name);

std::string hint_text(Hint hint, Language language);

// The note after the page was loaded again because its renderer ended.
std::string page_reloaded_text(Language language);

// The page's zoom as the indicator shows it: "125 %" / "125%".
std::string zoom_text(int percent, Language language);

}  // namespace oru::window_behaviour
