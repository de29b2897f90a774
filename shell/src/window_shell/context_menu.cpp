// The page's context menu, with only the entries that work in this window.
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include "window_behaviour/context_menu.h"
#include "window_shell/engine_address.h"
#include "window_shell/main_window.h"
#include "window_shell/web_page.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

namespace {

using window_behaviour::MenuEntry;

// Maps a menu entry to the engine action that supplies its text and carries it out. The switch has
// no default label, so a compiler can warn when a new MenuEntry gets no case. SitePermissions and
// Separator have no engine action and end as NoWebAction; install_context_menu deals with both
// before it calls this.
QWebEnginePage::WebAction web_action(MenuEntry entry) {
  switch (entry) {
    case MenuEntry::Back: return QWebEnginePage::Back;
    case MenuEntry::Forward: return QWebEnginePage::Forward;
    case MenuEntry::Reload: return QWebEnginePage::Reload;
    case MenuEntry::CopyLinkAddress: return QWebEnginePage::CopyLinkToClipboard;
    case MenuEntry::SaveLink: return QWebEnginePage::DownloadLinkToDisk;
    case MenuEntry::CopyImage: return QWebEnginePage::CopyImageToClipboard;
    case MenuEntry::SaveImage: return QWebEnginePage::DownloadImageToDisk;
    case MenuEntry::Undo: return QWebEnginePage::Undo;
    case MenuEntry::Redo: return QWebEnginePage::Redo;
    case MenuEntry::Cut: return QWebEnginePage::Cut;
    case MenuEntry::Copy: return QWebEnginePage::Copy;
    case MenuEntry::Paste: return QWebEnginePage::Paste;
    case MenuEntry::SelectAll: return QWebEnginePage::SelectAll;
    case MenuEntry::SitePermissions:
    case MenuEntry::Separator: break;
  }
  return QWebEnginePage::NoWebAction;
}

// The site's remembered answers, an entry each that resets it.
void add_site_permissions(QMenu* menu, const SitePermissions& permissions) {
  QMenu* sub = menu->addMenu(QString::fromStdString(permissions.title));
  // With no remembered answers the submenu still opens, showing one greyed line that cannot be
  // chosen.
  if (permissions.entries.empty()) sub->addAction(QString::fromStdString(permissions.none))->setEnabled(false);
  for (const SitePermissions::Entry& entry : permissions.entries)
    QObject::connect(sub->addAction(QString::fromStdString(entry.label)), &QAction::triggered, menu, entry.reset);
}

// Takes a snapshot of the click and the page for context_menu_items. An image counts only when its
// address is valid too, so a click on an image without one gives on_image false. site_page is true
// as soon as permissions holds a value, even one with no entries.
window_behaviour::MenuContext context_of(const QWebEngineContextMenuRequest& request, ShellPage& page,
                                         const std::optional<SitePermissions>& permissions) {
  using Flag = QWebEngineContextMenuRequest::EditFlag;
  const auto flags = request.editFlags();
  return {
      .on_link = request.linkUrl().isValid(),
      .on_image = request.mediaType() == QWebEngineContextMenuRequest::MediaTypeImage && request.mediaUrl().isValid(),
      .editable = request.isContentEditable(),
      .has_selection = !request.selectedText().isEmpty(),
      .can_go_back = page.history()->canGoBack(),
      .can_go_forward = page.history()->canGoForward(),
      .can_undo = flags.testFlag(Flag::CanUndo),
      .can_redo = flags.testFlag(Flag::CanRedo),
      .can_cut = flags.testFlag(Flag::CanCut),
      .can_copy = flags.testFlag(Flag::CanCopy),
      .can_paste = flags.testFlag(Flag::CanPaste),
      .can_select_all = flags.testFlag(Flag::CanSelectAll),
      .site_page = permissions.has_value(),
  };
}

}  // namespace

void install_context_menu(ShellWindow* window) {
  QWebEngineView* view = window->view();
  // With this policy the view emits customContextMenuRequested instead of handling the event
  // itself, so the handler below depends on it.
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(view, &QWidget::customContextMenuRequested, window, [window, view](const QPoint& at) {
    const QWebEngineContextMenuRequest* request = view->lastContextMenuRequest();
    if (!request) return;
    auto* menu = new QMenu(view);
    // The view is the menu's parent, so without this attribute every right click would leave
    // another closed menu alive until the view goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ShellPage* page = window->page();
    std::optional<SitePermissions> permissions;
    // The handler is optional: while it is unset, permissions stays empty and site_page is false.
    if (page->handlers().site_permissions)
      permissions = page->handlers().site_permissions(parse_engine_url(page->top_level_address()));
    for (const window_behaviour::MenuItem& item : window_behaviour::context_menu_items(context_of(*request, *page, permissions))) {
      if (item.entry == MenuEntry::Separator) {
        menu->addSeparator();
        continue;
      }
      if (item.entry == MenuEntry::SitePermissions) {
        // The dereference relies on context_menu_items giving this entry only when site_page was
        // true, that is, when permissions holds a value.
        add_site_permissions(menu, *permissions);
        continue;
      }
      // An action of the menu's own, named as the engine names the entry: the page's actions
      // keep their state, and every menu is new to accessibility tools.
      const QWebEnginePage::WebAction entry = web_action(item.entry);
      QAction* action = menu->addAction(window->page()->action(entry)->text());
      action->setEnabled(item.enabled);
      // Back and Forward are history moves like the keys': only where the policy allows.
      QObject::connect(action, &QAction::triggered, window, [window, entry] { window->page()->triggerAction(entry); });
    }
    // popup returns at once, so this handler's locals are gone before the user picks an entry; the
    // connections therefore hold copies of what they need. The position arrives in the view's
    // coordinates, while popup expects global ones.
    menu->popup(view->mapToGlobal(at));
  });
}

}  // namespace oru::shell
