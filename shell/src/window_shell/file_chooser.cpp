// The page's file chooser, opened in the user's home folder.
#include <QDir>
#include <QFileDialog>
#include <QWebEngineView>

#include "window_shell/web_page.h"

namespace oru::shell {

// Runs the Qt file dialog that matches the engine's selection mode and returns the chosen paths;
// the two lists the engine passes along are ignored.
QStringList ShellPage::chooseFiles(FileSelectionMode mode, const QStringList&, const QStringList&) {
  QWidget* parent = QWebEngineView::forPage(this);
  const QString home = QDir::homePath();
  // A cancelled dialog returns an empty string, which must become an empty list: a list holding
  // one empty string would read as a chosen file.
  const auto one = [](const QString& chosen) { return chosen.isEmpty() ? QStringList() : QStringList{chosen}; };
  switch (mode) {
    case FileSelectOpen: return one(QFileDialog::getOpenFileName(parent, QString(), home));
    case FileSelectOpenMultiple: return QFileDialog::getOpenFileNames(parent, QString(), home);
    case FileSelectUploadFolder: return one(QFileDialog::getExistingDirectory(parent, QString(), home));
    case FileSelectSave: return one(QFileDialog::getSaveFileName(parent, QString(), home));
  }
  return {};
}

}  // namespace oru::shell
