#pragma once
// Which entries the page's context menu offers: only those that work in this window. There is
// no page source, no new tab or window and no element inspector.
#include <vector>

namespace oru::window_behaviour {

// What is under the pointer, and what the engine says can be done there.
struct MenuContext {
  bool on_link = false;
  bool on_image = false;
  bool editable = false;
  bool has_selection = false;
  bool can_go_back = false;
  bool can_go_forward = false;
  bool can_undo = false;
  bool can_redo = false;
  bool can_cut = false;
  bool can_copy = false;
  bool can_paste = false;
  bool can_select_all = false;
  bool site_page = false;  // the window shows a page of the site, whose permissions can be reset
};

enum class MenuEntry {
  Back,
  Forward,
  Reload,
  CopyLinkAddress,
  SaveLink,
  CopyImage,
  SaveImage,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  SitePermissions,  // a submenu: the site's remembered answers, each to reset
  Separator,
};

struct MenuItem {
  MenuEntry entry;
  bool enabled = true;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// Groups in this order, separated: the link's, the image's, the editing entries (an editable
// field) or Copy (a selection elsewhere); the page's own (Back, Forward, Reload, and on a site
// page its permissions) only when the pointer is on none of these, as in a browser.
std::vector<MenuItem> context_menu_items(const MenuContext& context);

}  // namespace oru::window_behaviour
