#include "panes/PanesState.h"

#include "panes/table/model/TableSound.h"
#include "panes/text/MemoQuad.h"
#include "panes/tree/model/ActivityTree.h"
#include "platform/html/HtmlView.h"

void ResetPanesState() {
  ResetTableSoundState();
  ResetNewActivityRequest();
  platform::ResetHtmlState();
  ResetTextPanesState();
}
