#pragma once
// The row of four lists in which a column's drawing style is chosen: colour, marker, line type
// and line width. A list the user did not pick in gives back the code it was shown, so a code
// the lists cannot show survives.
#include "panes/definition/model/StyleCodes.h"
#include "platform/lcl/ExtCtrls.h"
#include "platform/lcl/StdCtrls.h"

// One item of the colour list (ColourList) or the width list, drawn whole: the colour's swatch or
// the width's sample line, the selection frame and the focus frame; the canvas's pen and brush
// are as before afterwards.
void DrawStyleItem(TCanvas& Canvas, const TRect& R, TOwnerDrawState State, bool ColourList, int32_t Index);

class TGraphStyleFrame : public TPanel {
public:
  explicit TGraphStyleFrame(TComponent* AOwner);

  TLabel* st_color;
  TComboBox* cb_ColorY;
  TLabel* st_points;
  TComboBox* cb_PointsY;
  TLabel* st_LineType;
  TComboBox* cb_LinesY;
  TLabel* st_LineWidth;
  TComboBox* cb_LineWidth;

  // Shows Style with the colours 0..HighestColour listed.
  void SetStyle(const TColumnStyle& Style, int32_t HighestColour);
  TColumnStyle GetStyle() const;
  void UpdateLineWidthState();

private:
  void ComboChange(TObject* Sender);
  TColumnStyle shown_;
  TStylePicked picked_;
  bool filling_ = false;
};
