#pragma once
// The text panes: a multi-line editor over a text element of the activity. The explanation
// text's pane is read-only; the notes pane is the pupil's own text and writes it back into its
// page. Both use the main window's text menu.
#include <cstddef>
#include <string>

#include "platform/lcl/StdCtrls.h"
#include "shell/panes/Quad.h"

class TFAT;

// The largest text file the open-file command loads.
constexpr std::size_t TextFileLimit = 1024 * 1024;
// The text panes' remembered open-file folder, emptied for a new program run.
void ResetTextPanesState();

class TMemoQuad : public TQuad {
public:
  TMemoQuad(TComponent* Owner, uint8_t AKind, TObject* AItem) : TQuad(Owner, AKind, AItem) {}
  TMemoQuad(TPaneServices* Old, uint8_t AKind, TObject* AItem) : TQuad(Old, AKind, AItem) {}

  TMemo* Editor = nullptr;
  TMenuItem* NewTextItem = nullptr;
  TMenuItem* CutItem = nullptr;
  TMenuItem* CopyItem = nullptr;
  TMenuItem* PasteItem = nullptr;
  TMenuItem* UndoItem = nullptr;
  TMenuItem* FontItem = nullptr;
  TMenuItem* RenameTextItem = nullptr;
  TMenuItem* OpenFileItem = nullptr;
  TMenuItem* DeleteTextItem = nullptr;

  // Makes the editor (read-only or not) and loads the element.
  virtual void CreateEditor();
  // The element's text into the editor, in the activity's text size; not modified.
  void UpdateCaption() override;
  bool IsModified() const override;
  void ClearChanged() override;
  void Resized() override;

  void CutClick();
  void CopyClick();
  void PasteClick();
  void UndoClick();
  void FontSizeClick(int32_t Size);
  void RenameTextClick();
  // Asks for a text file (the folder of the last one the text panes opened) and loads its
  // lines, read as UTF-8, into the editor; the editor is then modified.
  void OpenFileClick();
  void DeleteTextClick();
  int32_t FontSize() const;

  void BuildPopupMenu() override;
  bool UpdatePopupMenu() override;

protected:
  // The element table of the shown element.
  virtual TFAT* ItemTable() const = 0;
};

class TTextQuad : public TMemoQuad {
public:
  TTextQuad(TComponent* Owner, TObject* AItem);
  TTextQuad(TPaneServices* Old, TObject* AItem);
  bool UpdatePopupMenu() override;

protected:
  TFAT* ItemTable() const override;
};

class TNotesQuad : public TMemoQuad {
public:
  TNotesQuad(TComponent* Owner, TObject* AItem);
  TNotesQuad(TPaneServices* Old, TObject* AItem);
  // The editor's text into the page when it differs (the page is then modified and loses its
  // rich text).
  void StoreBack() override;
  bool UpdatePopupMenu() override;

protected:
  TFAT* ItemTable() const override;
};
