#pragma once
// The web page pane: a web page element of the activity in the HTML viewer window, which covers
// the pane. A local page is looked up first; a missing one leaves the pane without viewer. It
// shares the text bar and menu, of which it offers only the new notes page.
#include "platform/win/Handles.h"
#include "shell/panes/Quad.h"

class THTMLQuad : public TQuad {
public:
  THTMLQuad(TComponent* Owner, TObject* AItem);
  THTMLQuad(TPaneServices* Old, TObject* AItem);
  ~THTMLQuad() override;

  // The viewer window; 0 when it could not be made or a missing file ended it.
  platform::HWND Viewer = 0;
  TMenuItem* NewTextItem = nullptr;
  TMenuItem* RenameTextItem = nullptr;
  TMenuItem* CutItem = nullptr;
  TMenuItem* CopyItem = nullptr;
  TMenuItem* PasteItem = nullptr;
  TMenuItem* UndoItem = nullptr;
  TMenuItem* FontItem = nullptr;
  TMenuItem* OpenFileItem = nullptr;
  TMenuItem* DeleteTextItem = nullptr;

  // The caption, then the page of the element's link.
  void UpdateCaption() override;
  void Resized() override;
  void BeforeDestruction() override;
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  void BuildPopupMenu() override;
  bool UpdatePopupMenu() override;

private:
  void InitMe();
  void Navigate(const std::string& Link);
  void DestroyViewer();
};
