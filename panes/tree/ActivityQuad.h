#pragma once
// The activity pane: the open activity as a tree of its sensors, diagrams, tables, texts, web
// pages, notes and pictures, listed in the same order in the main window's tool-bar combos; a
// double tap opens an item in its own pane. Its menu holds the activity file commands.
#include <memory>
#include <string>
#include <vector>

#include "platform/lcl/ComCtrls.h"
#include "shell/panes/Quad.h"
#include "shell/panes/model/ActivityItems.h"

class TComboBox;
class TComboItems;

// A tree that paints off-screen (Qt's backing store is its bitmap) and never erases.
class TMyTreeView : public TTreeView {
public:
  using TTreeView::TTreeView;
};

class TActivityQuad : public TQuad {
public:
  explicit TActivityQuad(TComponent* Owner);
  explicit TActivityQuad(TPaneServices* Old);
  ~TActivityQuad() override;

  TMyTreeView* Tree = nullptr;
  TMenuItem* NewActItem = nullptr;
  TMenuItem* NewSoundActItem = nullptr;
  TMenuItem* NewEventDrivenItem = nullptr;
  TMenuItem* OpenActItem = nullptr;
  TMenuItem* OpenQXAItem = nullptr;
  TMenuItem* CloseItem = nullptr;
  TMenuItem* ActivityOptionsItem = nullptr;
  TMenuItem* SaveActItem = nullptr;
  TMenuItem* SaveAsItem = nullptr;
  TMenuItem* DeleteActItem = nullptr;
  TMenuItem* NewItemItem = nullptr;
  TMenuItem* DeleteItemItem = nullptr;
  TMenuItem* SwitchLanguageItem = nullptr;
  TMenuItem* QuitItem = nullptr;

  // Rebuilds the tree and the five combos from the open activity.
  void FillTree() override;
  void UpdateCaption() override { FillTree(); }
  void RepaintTree();
  void BeginTreeUpdate();
  void EndTreeUpdate();
  // The first line of the combo that shows Item (or, without one, bears Name); -1 when none.
  static int32_t FindItemIndex(const TComboItems& Lines, const std::string& Name, const TObject* Item);

  // The menu's commands.
  void NewActClick();
  void NewActCommand() override { NewActClick(); }
  void NewSoundActClick();
  void NewEventDrivenClick();
  void DeleteActClick();
  void NewItemClick();
  void DeleteItemClick();
  void SwitchLanguageClick(int32_t Index);
  // Opens the element of the node at a point of the tree (a double tap).
  void OpenItemAt(TPoint At);

  void BuildPopupMenu() override;
  bool UpdatePopupMenu() override;
  void SetFocus() override;
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
  void SetUp();
  void AddNode(const std::string& Heading, const std::string& Text, std::unique_ptr<twData> Data, bool Node,
               TComboBox* Combo);
  std::vector<std::unique_ptr<twData>> spare_;  // records of combo lines without a node
};

// The page kind of a node: its record's, else its heading's; 0 for none.
uint8_t NodeKind(const TTreeNode* Node);
